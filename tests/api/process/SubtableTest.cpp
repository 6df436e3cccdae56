// Subtables over real HTTP: a client makes a subtable of an item and a tree sum, reads the sums of
// a table narrowed by it, and after a save and a reload gets the same sums from the loaded files.
#include <string>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

std::string Records(const std::string& body) {
    const size_t from = body.find("\"records\":");
    const size_t to = body.find("]]", from);
    return from == std::string::npos || to == std::string::npos ? body : body.substr(from + 10, to + 2 - from - 10);
}

TEST_F(ServerProcessWithDatabase, ASubtableNarrowsTheSumsBeforeAndAfterAReload) {
    std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const auto run = [&](const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + uid + "\n" + body);
    };
    const std::string ok = "HTTP/1.1 200 OK";
    EXPECT_EQ(run("Create%20Dimension", "Dimension=Region").StatusLine, ok);
    EXPECT_EQ(run("Create%20Dimension", "Dimension=Product").StatusLine, ok);
    EXPECT_EQ(run("Create%20Items", "Dimension=Region\nItem=North,South,East").StatusLine, ok);
    EXPECT_EQ(run("Create%20Items", "Dimension=Product\nItem=P1,P2").StatusLine, ok);
    const TResponse tree = run("Set%20Tree%20Items", "Dimension=Region\nTree=Geo\nCreate=True\nFieldSeparator=Semicolon\n"
                                                     "Sum=[<Top>];[Europe]\nItem=[Europe];[North]\nItem=[Europe];[South]");
    ASSERT_EQ(tree.StatusLine, ok) << tree.Body;
    EXPECT_EQ(run("Create%20Table", "Table=Sales\nDimension=Region,Product\nDouble=Amount").StatusLine, ok);
    const TResponse set = run("Set%20Records", "Table=Sales\n"
                                               "Record=[I].[Region].[North],[I].[Product].[P1],[V].[Amount].[10]\n"
                                               "Record=[I].[Region].[North],[I].[Product].[P2],[V].[Amount].[15]\n"
                                               "Record=[I].[Region].[South],[I].[Product].[P1],[V].[Amount].[7]\n"
                                               "Record=[I].[Region].[South],[I].[Product].[P2],[V].[Amount].[2]\n"
                                               "Record=[I].[Region].[East],[I].[Product].[P1],[V].[Amount].[4]");
    ASSERT_EQ(set.StatusLine, ok) << set.Body;

    const TResponse created = run("Create%20Subtable", "Table=Sales\nSubtable=Europe1");
    ASSERT_EQ(created.StatusLine, ok) << created.Body;
    const TResponse items =
        run("Set%20Subtable%20Items", "Table=Sales\nSubtable=Europe1\nSum=[Region].[Geo].[Europe]\nItem=[Product].[P1]");
    ASSERT_EQ(items.StatusLine, ok) << items.Body;
    EXPECT_NE(items.Body.find("\"Errors=0\",\"Records=2\""), std::string::npos) << items.Body;

    // Europe's regions, the product P1 alone: East and P2 stay out.
    const std::string consolidate = "Table=Sales\nDimension=Region\nSum=Amount\nSubtable=Europe1";
    const std::string sums = R"([["North",10],["South",7]])";
    EXPECT_EQ(Records(run("Consolidate%20Records", consolidate).Body), sums);
    EXPECT_EQ(Records(run("Consolidate%20Records", "Table=Sales\nDimension=Region\nSum=Amount").Body),
              R"([["North",25],["South",9],["East",4]])");

    EXPECT_EQ(run("Save%20Database", "").StatusLine, ok);
    EXPECT_EQ(run("Reload%20Database", "").StatusLine, ok);
    uid = Connect();
    ASSERT_FALSE(uid.empty());
    EXPECT_EQ(Records(run("Consolidate%20Records", consolidate).Body), sums);
    // The subtable still follows the records: a new record within it counts, one outside does not.
    const TResponse more = run("Set%20Records", "Table=Sales\n"
                                                "Record=[I].[Region].[South],[I].[Product].[P1],[V].[Amount].[1]\n"
                                                "Record=[I].[Region].[East],[I].[Product].[P2],[V].[Amount].[100]");
    ASSERT_EQ(more.StatusLine, ok) << more.Body;
    EXPECT_EQ(Records(run("Consolidate%20Records", consolidate).Body), R"([["North",10],["South",1]])");
}

}  // namespace
}  // namespace molvex::test
