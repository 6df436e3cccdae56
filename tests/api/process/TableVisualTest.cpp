// A table's calculated fields over real HTTP: the visual computes a record written by a client, is
// saved with its database and computes again after the database is read back from its files.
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

}  // namespace
}  // namespace molvex::test
