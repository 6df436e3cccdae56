// A table's calculated fields over real HTTP: the visual computes a record written by a client, is
// saved with its database and computes again after the database is read back from its files. A
// query's visual that would build a huge text is refused without the server's memory growing.
#include <fstream>
#include <string>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

// The records of a JSON answer, as written.
std::string Records(const std::string& body) {
    const size_t from = body.find("\"records\":");
    const size_t to = body.find("]]", from);
    return from == std::string::npos || to == std::string::npos ? body : body.substr(from + 10, to + 2 - from - 10);
}

TEST_F(ServerProcessWithDatabase, ATableVisualComputesAfterTheDatabaseIsReloaded) {
    const std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const auto run = [&](const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + uid + "\n" + body);
    };
    const std::string ok = "HTTP/1.1 200 OK";
    EXPECT_EQ(run("Create%20Dimension", "Dimension=Region").StatusLine, ok);
    EXPECT_EQ(run("Create%20Items", "Dimension=Region\nItem=North,South").StatusLine, ok);
    EXPECT_EQ(run("Create%20Table", "Table=Sales\nDimension=Region\nDouble=Price,Quantity,Total").StatusLine, ok);
    const TResponse visual =
        run("Set%20Table%20Visual", "Table=Sales\nGroup=Total\nGroupText=Add(Field(Price), Field(Quantity))");
    EXPECT_EQ(visual.StatusLine, ok) << visual.Body;
    const TResponse set = run("Set%20Record", "Table=Sales\nItem=[Region].[North]\nValue=[Price].[10],[Quantity].[3]");
    EXPECT_EQ(Records(set.Body), R"([["North",10,3,13]])");
    EXPECT_EQ(run("Save%20Database", "").StatusLine, ok);

    // After the reload the records and the visual come from the files.
    EXPECT_EQ(run("Reload%20Database", "").StatusLine, ok);
    const std::string again = Connect();
    ASSERT_FALSE(again.empty());
    const auto runAgain = [&](const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + again + "\n" + body);
    };
    EXPECT_EQ(Records(runAgain("Show%20Records", "Table=Sales").Body), R"([["North",10,3,13]])");
    // The loaded visual still computes.
    const TResponse later = runAgain("Set%20Record", "Table=Sales\nItem=[Region].[South]\nValue=[Quantity].[2]");
    EXPECT_EQ(Records(later.Body), R"([["South",0,2,2]])");
}

// A server whose peak memory a test reads.
class VisualMemoryProcess : public ServerProcessWithDatabase {
private:
    const TSmallQuarantine FQuarantine;
};

// Three nested Replaces of a literal of 150 characters would build 5*10^8 characters for the row,
// gigabytes: the query is refused before the text is built, and the server's peak memory barely
// moves.
TEST_F(VisualMemoryProcess, NestedReplacesAreRefusedBeforeTheirTextIsBuilt) {
    const std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const auto run = [&](const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + uid + "\n" + body);
    };
    const std::string ok = "HTTP/1.1 200 OK";
    EXPECT_EQ(run("Create%20Dimension", "Dimension=Region").StatusLine, ok);
    EXPECT_EQ(run("Create%20Items", "Dimension=Region\nItem=North").StatusLine, ok);
    EXPECT_EQ(run("Create%20Table", "Table=Sales\nDimension=Region\nDouble=Amount").StatusLine, ok);
    EXPECT_EQ(run("Set%20Record", "Table=Sales\nItem=[Region].[North]\nValue=[Amount].[1]").StatusLine, ok);
    const std::string text = "\"" + std::string(150, 'x') + "\"";
    const std::string replaces =
        "Replace(Replace(Replace(" + text + ", x, " + text + "), x, " + text + "), x, " + text + ")";

    std::ofstream("/proc/" + std::to_string(Pid) + "/clear_refs") << "5";
    const long before = StatusKilobytes(Pid, "VmHWM");
    const TResponse answer =
        run("Consolidate%20Records",
            "Table=Sales\nDimension=Region\nCalcString=Big\nVisualGroup=Big\nVisualGroupText=" + replaces);
    const long after = StatusKilobytes(Pid, "VmHWM");
    EXPECT_EQ(answer.StatusLine, "HTTP/1.1 400 Bad Request") << answer.Body;
    EXPECT_NE(answer.Body.find(R"("data":["Error: Visual too large.","MaxTextLength=1048576"])"), std::string::npos)
        << answer.Body;
    ASSERT_GT(before, 0);
    EXPECT_LT(after - before, 64 * 1024) << "kilobytes";
}

}  // namespace
}  // namespace molvex::test
