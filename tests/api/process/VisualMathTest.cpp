// Math and logic functions over real HTTP: calculated columns of a query, and a table visual whose
// Percent is fed on its third input, which must still be fed after the database is read back.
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

TEST_F(ServerProcessWithDatabase, MarginAndBandOfQueryRowsAndAPercentAfterReload) {
    const std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const auto run = [&](const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + uid + "\n" + body);
    };
    const std::string ok = "HTTP/1.1 200 OK";
    EXPECT_EQ(run("Create%20Dimension", "Dimension=Region").StatusLine, ok);
    EXPECT_EQ(run("Create%20Items", "Dimension=Region\nItem=North,South").StatusLine, ok);
    EXPECT_EQ(run("Create%20Table", "Table=Sales\nDimension=Region\nDouble=Revenue,Cost,Discount,Share").StatusLine,
              ok);
    EXPECT_EQ(
        run("Set%20Record", "Table=Sales\nItem=[Region].[North]\nValue=[Revenue].[200],[Cost].[150],[Discount].[7]")
            .StatusLine,
        ok);
    EXPECT_EQ(run("Set%20Record", "Table=Sales\nItem=[Region].[South]\nValue=[Cost].[10],[Discount].[5]").StatusLine,
              ok);

    const TResponse rows =
        run("Consolidate%20Records",
            "Table=Sales\nDimension=Region\nSum=Revenue,Cost,Discount\nCalcDouble=Margin\nCalcString=Band\nVisualGroup="
            "Margin\n"
            "VisualGroupText=Percent(Sub(Field(Revenue), Field(Cost)), Field(Revenue), 0)\nVisualGroup=Band\n"
            "VisualGroupText=If(Greater(Field(Discount), 5), \"high\", \"low\")");
    EXPECT_EQ(rows.StatusLine, ok) << rows.Body;
    EXPECT_EQ(Records(rows.Body), R"([["North",200,150,7,25,"high"],["South",0,10,5,0,"low"]])");

    // Share = Percent(Revenue, no item, 400): input 3 is the reference.
    const TResponse visual =
        run("Set%20Table%20Visual",
            "Table=Sales\nGroup=Share\nItem=Percent\nItemId=p\nItemInput=r\nItemInput=\nItemInput=t\nItem=Field\n"
            "ItemId=r\nItemInput=Revenue\nItem=Number\nItemId=t\nItemInput=400");
    EXPECT_EQ(visual.StatusLine, ok) << visual.Body;
    EXPECT_EQ(run("Save%20Database", "").StatusLine, ok);
    EXPECT_EQ(run("Reload%20Database", "").StatusLine, ok);
    const std::string again = Connect();
    ASSERT_FALSE(again.empty());
    const TResponse later = Send(Port, "POST", "/api/Set%20Record",
                                 "Uid=" + again + "\nTable=Sales\nItem=[Region].[South]\nValue=[Revenue].[100]");
    EXPECT_EQ(Records(later.Body), R"([["South",100,10,5,25]])");
}

}  // namespace
}  // namespace molvex::test
