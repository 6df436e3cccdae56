// A derived table over real HTTP: a client links a source into a Region × Month table, writes the
// source with Set Records and reads the sums from the destination; after a save and a reload the
// derivation still follows the source's writes and removals.
#include <string>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

std::string Records(const std::string& body) {
    const size_t from = body.find("\"records\":");
    const size_t to = body.find("]]", from);
    return from == std::string::npos || to == std::string::npos ? body : body.substr(from + 10, to + 2 - from - 10);
}

TEST_F(ServerProcessWithDatabase, ADerivedTableFollowsItsSourceBeforeAndAfterAReload) {
    std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const auto run = [&](const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + uid + "\n" + body);
    };
    const std::string ok = "HTTP/1.1 200 OK";
    EXPECT_EQ(run("Create%20Dimension", "Dimension=Region").StatusLine, ok);
    EXPECT_EQ(run("Create%20Dimension", "Dimension=Product").StatusLine, ok);
    EXPECT_EQ(run("Create%20Items", "Dimension=Region\nItem=North,South").StatusLine, ok);
    EXPECT_EQ(run("Create%20Items", "Dimension=Product\nItem=P1,P2").StatusLine, ok);
    EXPECT_EQ(run("Create%20Table", "Table=Sales\nDimension=Region,Product,Day\nDouble=Amount").StatusLine, ok);
    EXPECT_EQ(run("Create%20Table", "Table=Monthly\nDimension=Region,Month\nDouble=Total").StatusLine, ok);
    const TResponse link = run("Create%20Link", "Link=D1\nSource=Sales\nDestination=Monthly\n"
                                                "Field=[Amount].[Total]\nSum=Product\nDerivation=True");
    ASSERT_EQ(link.StatusLine, ok) << link.Body;
    EXPECT_NE(link.Body.find("\"Sales\",\"Monthly\",1,true"), std::string::npos) << link.Body;

    const TResponse set = run("Set%20Records",
                              "Table=Sales\n"
                              "Record=[I].[Region].[North],[I].[Product].[P1],[I].[Day].[2024-01-05],[V].[Amount].[10]\n"
                              "Record=[I].[Region].[North],[I].[Product].[P2],[I].[Day].[2024-01-20],[V].[Amount].[15]\n"
                              "Record=[I].[Region].[North],[I].[Product].[P1],[I].[Day].[2024-02-03],[V].[Amount].[7]\n"
                              "Record=[I].[Region].[South],[I].[Product].[P2],[I].[Day].[2024-01-31],[V].[Amount].[4]");
    EXPECT_EQ(set.StatusLine, ok) << set.Body;
    const std::string show = "Table=Monthly\nDimension=Region,Month\nField=Total";
    EXPECT_EQ(Records(run("Show%20Records", show).Body),
              R"([["North","2024-01",25],["North","2024-02",7],["South","2024-01",4]])");

    EXPECT_EQ(run("Save%20Database", "").StatusLine, ok);
    EXPECT_EQ(run("Reload%20Database", "").StatusLine, ok);
    uid = Connect();
    ASSERT_FALSE(uid.empty());
    // North's January record is fed by two source records: removing one keeps it with the other's
    // value; February's only source record takes its derived record with it.
    const TResponse removed = run("Delete%20Records", "Table=Sales\nFilter=[Product].[P1],[Region].[North]");
    EXPECT_EQ(removed.StatusLine, ok) << removed.Body;
    EXPECT_EQ(Records(run("Show%20Records", show).Body), R"([["North","2024-01",15],["South","2024-01",4]])");
}

}  // namespace
}  // namespace molvex::test
