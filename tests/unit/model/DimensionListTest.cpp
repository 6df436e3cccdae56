#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "foundation/UtilDate.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "security/Role.h"
#include "security/User.h"
#include "support/FixedClock.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using test::Records;
using P = TPermission;
using TOperation = void (TDimensionList::*)(TDataCommand&);

// One dimension record as "Show Dimension" writes it, for a user dimension by default.
std::string DimensionRecord(const std::string& name, const std::vector<std::string>& captions = {},
                            const std::string& standardAttributes = "", int items = 0,
                            const std::string& permission = "Write", const std::vector<std::string>& texts = {}) {
    std::string record = "[\"" + name + "\",\"\",\"Custom\"";
    for (size_t i = 0; i < 10; ++i) record += ",\"" + (i < captions.size() ? captions[i] : "") + "\"";
    for (size_t i = 0; i < 10; ++i) record += ",\"" + (i < texts.size() ? texts[i] : "") + "\"";
    record += ",\"" + standardAttributes + "\"," + std::to_string(items) + ",0,0,0,false,\"" + permission + "\"]";
    return record;
}

// The first value of every record: the names a listing wrote, in its order.
std::vector<std::string> FirstColumn(const std::string& records) {
    static const std::regex first(R"((?:^\[|\],)\[\"([^\"]*)\")");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(records.begin(), records.end(), first); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

class DimensionListTest : public ::testing::Test {
protected:
    test::TModelDatabase Db{"DimensionListTest"};
    TDimensionList& Dims = Db.Dimensions();

    // The records of an answer with records; otherwise the output and statistic lines joined by "|".
    std::string Run(TOperation operation, TStringList input, const test::TFieldList& fields = test::DimensionFields(),
                    TUser* user = nullptr) {
        auto command = Db.Command(std::move(input), fields, user);
        (Dims.*operation)(*command);
        return Answer(*command);
    }
    static std::string Answer(TDataCommand& command) {
        const std::string json = command.JsonAnswer();
        if (command.Output().Count() > 0 && command.Output()[0] == u"OK" &&
            json.find("\"records\"") != std::string::npos)
            return Records(command);
        TStringList lines = command.Output().Lines();
        for (const TString& line : command.Statistic().Lines()) lines.push_back(line);
        return StrToUtf8(StrJoin(lines, u"|", false, false, false));
    }
    std::string Create(TStringList input) {
        auto command = Db.Command(std::move(input), test::DimensionFields());
        Dims.CreateDimension(*command);
        return Answer(*command);
    }
    TDimension& Dim(const char16_t* name) {
        auto* dimension = static_cast<TDimension*>(Dims.FindNameHashIdentifier(name));
        EXPECT_NE(dimension, nullptr) << StrToUtf8(name);
        return *dimension;
    }
    bool Exists(const char16_t* name) const { return Dims.FindNameHashIdentifier(name) != nullptr; }
    std::string Captions(const char16_t* name) {
        const TCaptionArray captions = Dim(name).Captions();
        return StrToUtf8(StrJoin(TStringList(captions.begin(), captions.end()), u"|", false, false, false));
    }
    void AddItems(const char16_t* dimension, std::initializer_list<const char16_t*> names) {
        TDimension& owner = Dim(dimension);
        for (const char16_t* name : names) {
            auto item = std::make_unique<TItem>(&owner);
            item->SetName(name);
            owner.Items().InsertIdentifier(std::move(item));
        }
    }
};

TEST_F(DimensionListTest, CreateDimensionAnswersWithTheNewRecord) {
    EXPECT_EQ(Create({u"DIMENSION=Region", u"CAPTION1=Area", u"CAPTIONTEXT2=Long", u"ATTRIBUTE=[Color].[Red]",
                      u"STANDARDATTRIBUTE=Color,Size"}),
              "[" + DimensionRecord("Region", {"Area"}, "[Color],[Size]", 0, "Write", {"", "Long"}) + "]");
    EXPECT_EQ(Dim(u"region").Number(), 1000);
    EXPECT_EQ(Dim(u"region").GetAttribute(u"Color"), u"Red");
    EXPECT_EQ(Create({u"DIMENSION=Product"}), "[" + DimensionRecord("Product") + "]");
    EXPECT_EQ(Dim(u"Product").Number(), 1001);

    const struct {
        TStringList Input;
        std::string Answer;
    } refused[] = {
        {{u"DIMENSION= region "}, "Error: Already exists.|Dimension= region "},
        {{u"DIMENSION=a=b"}, "Error: Char is reserved: = [ ]|Dimension=a=b"},
        {{u"DIMENSION= "}, "Error: Empty Dimension."},
        {{u"DIMENSION=New", u"CAPTION3=x[y"}, "Error: Char is reserved: = [ ]|Caption=x[y"},
    };
    for (const auto& c : refused) EXPECT_EQ(Create(c.Input), c.Answer);
    EXPECT_EQ(Dims.UnfixedCount(), 2u);
}

// Entries are created or edited one by one; the first bad one ends the command and keeps the rest.
TEST_F(DimensionListTest, CreateDimensionsCreatesEditsAndStopsAtTheFirstBadEntry) {
    const struct {
        TStringList Input;
        std::string Answer;
    } steps[] = {
        {{u"DIMENSION=[A].[a1].[a2],B", u"OTHER=C", u"DIMENSION=C"}, "OK|New=3"},
        {{u"DIMENSION=a.x"}, "OK|New=0"},
        {{u"EDIT=FALSE", u"DIMENSION=a.y"}, "Error: Dimension already exists.|Dimension=A"},
        {{u"DIMENSION=D.1.2.3.4.5.6.7.8.9.10.11"}, "OK|New=1"},
        {{u"DIMENSION=E,F,[G=1],H"}, "Error: Char is reserved: = [ ]|Dimension=G=1"},
        {{u"DIMENSION=I.[c]d]"}, "Error: Char is reserved: = [ ]|Caption=c]d"},
        {{u"DIMENSION=J,.x"}, "Error: Empty Dimension."},
        {{u"DIMENSION=K.[a\tb]", u"DIMENSION=  "}, "OK|New=1"},
    };
    for (const auto& step : steps)
        EXPECT_EQ(Run(&TDimensionList::CreateDimensions, step.Input, {}), step.Answer) << StrToUtf8(step.Input[0]);

    EXPECT_EQ(Captions(u"A"), "x|||||||||");
    EXPECT_EQ(Captions(u"D"), "1|2|3|4|5|6|7|8|9|10");
    EXPECT_EQ(Captions(u"K"), "ab|||||||||");
    EXPECT_TRUE(Exists(u"E") && Exists(u"F") && Exists(u"J"));
    EXPECT_FALSE(Exists(u"H") || Exists(u"I"));
    EXPECT_EQ(Dims.UnfixedCount(), 8u);
}

TEST_F(DimensionListTest, EditDimensionRenamesAndKeepsWhatItIsNotGiven) {
    Create({u"DIMENSION=Region", u"CAPTION1=Area", u"ATTRIBUTE=[Color].[Red]", u"STANDARDATTRIBUTE=Color"});
    Create({u"DIMENSION=Product"});
    EXPECT_EQ(Run(&TDimensionList::EditDimension, {u"DIMENSION=region", u"NAME=Territory", u"CAPTION2=Two"}),
              "[" + DimensionRecord("Territory", {"Area", "Two"}, "[Color]") + "]");
    EXPECT_EQ(Dim(u"Territory").Number(), 1000);
    EXPECT_FALSE(Exists(u"Region"));
    EXPECT_EQ(Dim(u"Territory").GetAttribute(u"Color"), u"Red");
    EXPECT_EQ(Run(&TDimensionList::EditDimension, {u"DIMENSION=Territory", u"STANDARDATTRIBUTE=Size"}),
              "[" + DimensionRecord("Territory", {"Area", "Two"}, "[Size]") + "]");
    EXPECT_EQ(Run(&TDimensionList::EditDimension, {u"DIMENSION=Territory", u"NAME=product"}),
              "Error: Already exists.|Dimension=product");
    EXPECT_EQ(Run(&TDimensionList::EditDimension, {u"DIMENSION=Nope"}), "Error: Not found.|Dimension=Nope");
}

TEST_F(DimensionListTest, DeleteDimensionTakesSeveralNamesAndCommasInBrackets) {
    for (const char16_t* name : {u"A,B", u"A", u"B", u"C"}) Create({u"DIMENSION=" + TString(name)});
    EXPECT_EQ(Run(&TDimensionList::DeleteDimension, {u"DIMENSION=[A,B]"}, {}), "OK|Records=1");
    EXPECT_TRUE(Exists(u"A") && Exists(u"B"));
    EXPECT_EQ(Run(&TDimensionList::DeleteDimension, {u"DIMENSION=B,Nope"}, {}), "Error: Not found.|Dimension=Nope");
    EXPECT_TRUE(Exists(u"B"));
    EXPECT_EQ(Run(&TDimensionList::DeleteDimension, {u"DIMENSION=C,a", u"DIMENSION=c", u"DIMENSION= "}, {}),
              "OK|Records=2");
    EXPECT_EQ(Dims.UnfixedCount(), 1u);
    // The freed number is the next one given.
    Create({u"DIMENSION=New"});
    EXPECT_EQ(Dim(u"New").Number(), 1000);
}

TEST_F(DimensionListTest, ShowDimensionsFiltersSortsAndLimits) {
    using Names = std::vector<std::string>;
    const auto listed = [&](TStringList input) {
        auto command = Db.Command(std::move(input), test::DimensionFields());
        Dims.ShowDimensions(*command);
        const Names names = FirstColumn(Records(*command));
        EXPECT_EQ(command->Statistic().ValueByName(u"Records"), IntToStr(names.size()));
        return names;
    };
    EXPECT_EQ(listed({u"GROUP=CUSTOM"}), Names());
    Create({u"DIMENSION=b", u"CAPTION1=Beta"});
    Create({u"DIMENSION=a"});
    Create({u"DIMENSION=c", u"CAPTION10=beta too"});
    const struct {
        TStringList Input;
        Names Listed;
    } cases[] = {
        {{u"GROUP=C"}, {"a", "b", "c"}},
        {{u"SORT=DIMENSION.DESC", u"GROUP=CUSTOM", u"MAXRECORDS=2"}, {"c", "b"}},
        {{u"SORT=NUMBER", u"MAXRECORDS=0", u"GROUP=C"}, {"b", "a", "c"}},
        {{u"MAXRECORDS=x", u"GROUP=C"}, {"a", "b", "c"}},
        {{u"FIND=BETA", u"MAXRECORDS=1"}, {"b"}},
        {{u"FIND=%OF%", u"GROUP=T"}, {"MinuteOfHour", "SecondOfHour", "SecondOfMinute"}},
    };
    for (const auto& c : cases) EXPECT_EQ(listed(c.Input), c.Listed) << StrToUtf8(c.Input[0]);
    const struct {
        TStringList Input;
        size_t Count;
    } groups[] = {
        {{}, 24},          {{u"GROUP=ALL"}, 24}, {{u"GROUP=DATE"}, 14}, {{u"GROUP=D"}, 14}, {{u"GROUP=TIME"}, 7},
        {{u"GROUP=T"}, 7}, {{u"GROUP=DT"}, 21},
    };
    for (const auto& g : groups) EXPECT_EQ(listed(g.Input).size(), g.Count) << StrToUtf8(g.Input[0]);
    EXPECT_EQ(Run(&TDimensionList::ShowDimensions, {u"GROUP=custom"}), "Error: Invalid group.|Group=custom");
    EXPECT_EQ(Run(&TDimensionList::ShowDimensions, {u"GROUP="}), "Error: Invalid group.|Group=");
    EXPECT_EQ(Run(&TDimensionList::ShowDimensions, {u"SORT=WEIGHT"}).substr(0, 21), "Error: Invalid sort.|");
}

// The right is the higher of the role's and the user's entry; administrators have every right.
TEST_F(DimensionListTest, RightsDecideShowAndChangesAndTheRecordTellsThem) {
    Create({u"DIMENSION=A"});
    Create({u"DIMENSION=B"});
    AddItems(u"A", {u"a1", u"a2"});
    AddItems(u"B", {u"b1"});
    TRole& reader = Db.AddRole(u"Reader");
    TUser& ann = Db.AddUser(u"Ann", &reader);
    TUser& bob = Db.AddUser(u"Bob");
    TUser& admin = Db.AddUser(u"Boss", nullptr, true);
    Dim(u"A").RolePermissions()->SetPermission({&reader}, P::pmRead);
    Dim(u"A").UserPermissions()->SetPermission({&ann}, P::pmWrite);
    Dim(u"B").RolePermissions()->SetPermission({&reader}, P::pmRead);

    const auto show = [&](TUser& user, const char16_t* name) {
        return Run(&TDimensionList::ShowDimension, {u"DIMENSION=" + TString(name)}, test::DimensionFields(), &user);
    };
    EXPECT_EQ(show(ann, u"A"), "[" + DimensionRecord("A", {}, "", 2, "Write") + "]");
    EXPECT_EQ(show(ann, u"B"), "[" + DimensionRecord("B", {}, "", 1, "Read") + "]");
    EXPECT_EQ(show(admin, u"B"), "[" + DimensionRecord("B", {}, "", 1, "Write") + "]");
    EXPECT_EQ(show(bob, u"A"), "Error: No read permission.|Dimension=A");
    // The listing shows every dimension, with the user's right on it.
    EXPECT_EQ(Run(&TDimensionList::ShowDimensions, {u"GROUP=C"}, test::DimensionFields(), &bob),
              "[" + DimensionRecord("A", {}, "", 2, "None") + "," + DimensionRecord("B", {}, "", 1, "None") + "]");

    // B is checked after A was found writable, and nothing is cleared.
    EXPECT_EQ(Run(&TDimensionList::ClearDimension, {u"DIMENSION=B,A"}, {}, &ann),
              "Error: No write permission.|Dimension=B");
    EXPECT_EQ(Run(&TDimensionList::CleanDimension, {u"DIMENSION=A"}, {}, &bob),
              "Error: No write permission.|Dimension=A");
    EXPECT_EQ(Dim(u"A").Items().Count() + Dim(u"B").Items().Count(), 3u);
    EXPECT_EQ(Run(&TDimensionList::ClearDimension, {u"DIMENSION=A"}, {}, &ann), "OK|Records=2");
    EXPECT_EQ(Dim(u"A").Items().Count(), 0u);
}

TEST_F(DimensionListTest, CleanDeletesTheItemsTheTextsSelectAndClearDeletesAll) {
    Create({u"DIMENSION=Fruit"});
    Create({u"DIMENSION=Tree"});
    AddItems(u"Fruit", {u"Apple", u"Banana", u"Cherry", u"apricot"});
    AddItems(u"Tree", {u"Oak", u"Ash", u"Elm"});
    // A later CONTAINS or SKIP line replaces an earlier one; both ignore case.
    EXPECT_EQ(Run(&TDimensionList::CleanDimension,
                  {u"DIMENSION=Fruit", u"CONTAINS=x", u"CONTAINS=A", u"SKIP=N", u"DIMENSION=Tree"}, {}),
              "OK|Records=4");
    EXPECT_EQ(Dim(u"Fruit").Items().Count(), 2u);
    EXPECT_NE(Dim(u"Fruit").Items().FindItem(u"Banana"), nullptr);
    EXPECT_NE(Dim(u"Fruit").Items().FindItem(u"Cherry"), nullptr);
    EXPECT_EQ(Dim(u"Tree").Items().Count(), 1u);
    EXPECT_NE(Dim(u"Tree").Items().FindItem(u"Elm"), nullptr);
    // Without texts, and with no table holding an item, every item goes.
    EXPECT_EQ(Run(&TDimensionList::CleanDimension, {u"DIMENSION=Tree"}, {}), "OK|Records=1");
    EXPECT_EQ(Run(&TDimensionList::ClearDimension, {u"DIMENSION=Fruit,Tree"}, {}), "OK|Records=2");
    EXPECT_EQ(Dim(u"Fruit").Items().Count(), 0u);
    EXPECT_EQ(Run(&TDimensionList::ClearDimension, {u"DIMENSION=Fruit,Nope"}, {}), "Error: Not found.|Dimension=Nope");
}

TEST_F(DimensionListTest, ShowDimensionTablesWithoutTables) {
    Create({u"DIMENSION=A", u"CAPTION1=Alpha"});
    Create({u"DIMENSION=B"});
    test::TFieldList fields{{u"Dimension", TFieldKind::fkString}};
    for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
    fields.push_back({u"Tables", TFieldKind::fkString});
    const struct {
        TStringList Input;
        std::string Answer;
    } cases[] = {
        {{u"DIMENSION=B,A"}, R"([["A","Alpha","","","","","","","","","",""],["B","","","","","","","","","","",""]])"},
        {{u"DIMENSION=b", u"BRACKETS=TRUE"}, R"([["B","","","","","","","","","","",""]])"},
        {{u"NULLS=FALSE"}, "[]"},
        {{u"DIMENSION= "}, "Error: No dimensions."},
        {{u"TABLE= ", u"TABLE=[Sales],Costs"}, "Error: Not found.|Table=Sales"},
        {{u"DIMENSION=Nope"}, "Error: Not found.|Dimension=Nope"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(&TDimensionList::ShowDimensionTables, c.Input, fields), c.Answer);
    // Without DIMENSION every dimension is listed, in number order.
    auto all = Db.Command({}, fields);
    Dims.ShowDimensionTables(*all);
    EXPECT_EQ(all->Statistic().ValueByName(u"Records"), u"23");
    EXPECT_EQ(FirstColumn(Records(*all)).front(), "Day");
}

// What the list decides before the item list sees the command.
TEST_F(DimensionListTest, ItemCommandsCheckTheDimensionAndTheRight) {
    Create({u"DIMENSION=A"});
    TUser& bob = Db.AddUser(u"Bob");
    const struct {
        TOperation Operation;
        TStringList Input;
        TUser* User;
        std::string Answer;
    } cases[] = {
        {&TDimensionList::CreateItems, {u"DIMENSION=Nope"}, nullptr, "Error: Not found.|Dimension=Nope"},
        {&TDimensionList::EditItem, {u"DIMENSION=A"}, &bob, "Error: No write permission.|Dimension=A"},
        {&TDimensionList::SetItemAttribute, {u"DIMENSION=A"}, &bob, "Error: No write permission.|Dimension=A"},
        {&TDimensionList::ShowItems, {u"DIMENSION=A"}, &bob, "Error: No read permission.|Dimension=A"},
        {&TDimensionList::ShowCurrentItem, {u"DIMENSION=A"}, &bob, "Error: No read permission.|Dimension=A"},
        {&TDimensionList::ShowConversionItem, {u"DIMENSION=A"}, nullptr, "Error: Invalid conversion.|Dimension=A"},
        {&TDimensionList::ShowConversionItems, {u"DIMENSION=A"}, &bob, "Error: No read permission.|Dimension=A"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.Operation, c.Input, {}, c.User), c.Answer);
    auto create = Db.Command({u"DIMENSION=Nope"});
    EXPECT_EQ(Dims.CreateItem(*create), nullptr);
    EXPECT_EQ(create->Output()[0], u"Error: Not found.");

    // A dimension that is no date dimension has no current item: an empty answer.
    test::TFieldList fields = test::ItemFields();
    fields.pop_back();
    auto current = Db.Command({u"DIMENSION=a", u"OFFSET=2"}, fields);
    Dims.ShowCurrentItem(*current);
    EXPECT_EQ(Records(*current), "[]");
    EXPECT_EQ(current->Statistic().ValueByName(u"Records"), u"0");
}

// The fixed dimensions are shown, edited and renamed like others, but their items are neither
// created nor deleted, and they are never cleaned, cleared or deleted.
TEST_F(DimensionListTest, FixedDimensionsKeepTheirItems) {
    const std::string day = Run(&TDimensionList::ShowDimension, {u"DIMENSION=day"});
    EXPECT_EQ(day.rfind(R"([["Day","Day","Date",)", 0), 0u) << day;
    EXPECT_NE(day.find(R"(,"",40542,0,0,0,true,"Write"]])"), std::string::npos) << day;

    Create({u"DIMENSION=A"});
    AddItems(u"A", {u"a1"});
    const struct {
        TOperation Operation;
        TStringList Input;
        std::string Answer;
    } refused[] = {
        {&TDimensionList::CleanDimension, {u"DIMENSION=A,Day"}, "Error: Fixed.|Dimension=Day"},
        {&TDimensionList::ClearDimension, {u"DIMENSION=A", u"DIMENSION=hour"}, "Error: Fixed.|Dimension=Hour"},
        {&TDimensionList::DeleteDimension, {u"DIMENSION=A,Month"}, "Error: Fixed.|Dimension=Month"},
        {&TDimensionList::CreateItems, {u"DIMENSION=Day"}, "Error: Fixed.|Dimension=Day"},
        {&TDimensionList::DeleteItem, {u"DIMENSION=Week"}, "Error: Fixed.|Dimension=Week"},
        {&TDimensionList::DeleteItemAttribute, {u"DIMENSION=Year"}, "Error: Fixed.|Dimension=Year"},
        {&TDimensionList::SetItemAttribute, {u"DIMENSION=Second"}, "Error: Fixed.|Dimension=Second"},
        {&TDimensionList::DeleteDimensionAttribute, {u"DIMENSION=Day"}, "Error: Fixed.|Dimension=Day"},
    };
    for (const auto& c : refused) EXPECT_EQ(Run(c.Operation, c.Input, {}), c.Answer);
    auto create = Db.Command({u"DIMENSION=Day"});
    EXPECT_EQ(Dims.CreateItem(*create), nullptr);
    EXPECT_EQ(create->Output().Lines(), (TStringList{u"Error: Fixed.", u"Dimension=Day"}));
    EXPECT_EQ(Dim(u"A").Items().Count(), 1u);
    EXPECT_EQ(Dims.Count(), 22u);

    const std::string renamed = Run(&TDimensionList::EditDimension, {u"DIMENSION=Day", u"NAME=Tag", u"CAPTION1=Days"});
    EXPECT_EQ(renamed.rfind(R"([["Tag","Day","Date","Days",)", 0), 0u) << renamed;
    EXPECT_EQ(Dims.DayDimension(), &Dim(u"tag"));
    EXPECT_EQ(Dims.DayDimension()->Number(), 100);
    EXPECT_FALSE(Exists(u"Day"));
    EXPECT_EQ(Run(&TDimensionList::CreateDimensions, {u"DIMENSION=Week.Weeks"}, {}), "OK|New=0");
    EXPECT_EQ(Captions(u"Week"), "Weeks|||||||||");
}

// Today is 2024-02-29, a Thursday.
TEST_F(DimensionListTest, ShowCurrentItemFindsTodayInTheDateDimensions) {
    TFixedClockScope clock(EncodeDate(2024, 2, 29) + 0.5);
    test::TFieldList fields = test::ItemFields();
    fields.pop_back();
    const auto record = [](const std::string& name, const std::string& caption1, const std::string& caption2 = "") {
        return "[[\"" + name + "\",\"" + caption1 + "\",\"" + caption2 + "\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]]";
    };
    const struct {
        TStringList Input;
        std::string Answer;
    } cases[] = {
        {{u"DIMENSION=Day"}, record("2024-02-29", "Thu", "2/29/2024")},
        {{u"DIMENSION=Day", u"OFFSET=1"}, record("2024-03-01", "Fri", "3/1/2024")},
        {{u"DIMENSION=Month"}, record("2024-02", "Feb")},
        {{u"DIMENSION=Month", u"OFFSET=-1"}, record("2024-01", "Jan")},
        {{u"DIMENSION=Month", u"OFFSET=x", u"OFFSET=-1"}, record("2024-02", "Feb")},
        {{u"DIMENSION=DayOfWeek", u"OFFSET=2"}, record("4", "Thu")},
        {{u"DIMENSION=Hour"}, "[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(&TDimensionList::ShowCurrentItem, c.Input, fields), c.Answer);

    // A day beyond the calendar has no item.
    TFixedClockScope later(EncodeDate(2101, 1, 1));
    EXPECT_EQ(Run(&TDimensionList::ShowCurrentItem, {u"DIMENSION=Day"}, fields), "[]");
}

TEST_F(DimensionListTest, ItemCommandsReachTheItemListOfTheDimension) {
    Create({u"DIMENSION=A"});
    auto create = Db.Command({u"DIMENSION=a", u"ITEM=One", u"CAPTION1=Uno"}, test::ItemFields());
    TItem* item = Dims.CreateItem(*create);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Dimension(), &Dim(u"A"));
    EXPECT_EQ(Records(*create), R"([["One","Uno","","","","","","","","","",""]])");

    // The items of a fixed dimension may be edited, and only main calendar dimensions convert.
    auto edit = Db.Command({u"DIMENSION=Day", u"ITEM=2024-02-29", u"CAPTION1=Leap"}, test::ItemFields());
    Dims.EditItem(*edit);
    EXPECT_EQ(edit->Output()[0], u"OK");
    EXPECT_EQ(Dims.DayDimension()->Items().FindItem(20240229)->Caption(0), u"Leap");
    auto conversions = Db.Command({u"DIMENSION=Day", u"ITEM=2024-02-29"});
    Dims.ShowConversionItems(*conversions);
    EXPECT_EQ(conversions->Output()[0], u"OK");
    EXPECT_EQ(conversions->Statistic().ValueByName(u"Records"), u"14");
    EXPECT_EQ(Run(&TDimensionList::ShowConversionItems, {u"DIMENSION=DayOfWeek", u"ITEM=1"}, {}),
              "Error: Invalid conversion.|Dimension=DayOfWeek");
}

TEST_F(DimensionListTest, CheckDimensionReadsTheNamedParameter) {
    Create({u"DIMENSION=A"});
    TDimension* found = nullptr;
    auto command = Db.Command({u"DIMENSION= a ", u"TARGET=Nope"});
    EXPECT_TRUE(Dims.CheckDimension(*command, found));
    EXPECT_EQ(found, &Dim(u"A"));
    EXPECT_FALSE(Dims.CheckDimension(*command, u"TARGET", found));
    EXPECT_EQ(command->Output().Lines(), (TStringList{u"Error: Dimension not found.", u"Dimension=Nope"}));
}

}  // namespace
}  // namespace molvex
