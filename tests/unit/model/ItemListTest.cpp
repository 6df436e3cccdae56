#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <memory>
#include <string>
#include <vector>

#include "foundation/UtilAttribute.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using TOperation = void (TItemList::*)(TDataCommand&);

// A user dimension "Region" in a database of its own.
class ItemListTest : public ::testing::Test {
protected:
    test::TModelDatabase Db{"ItemListTest"};
    TDimension& Region = Db.AddDimension(u"Region");
    TItemList& Items = Region.Items();

    std::unique_ptr<test::TTestDataCommand> Run(TOperation operation, TStringList input,
                                                const test::TFieldList& fields = test::ItemFields()) {
        return Run(Items, operation, std::move(input), fields);
    }
    std::unique_ptr<test::TTestDataCommand> Run(TItemList& items, TOperation operation, TStringList input,
                                                const test::TFieldList& fields = test::ItemFields()) {
        auto command = Db.Command(std::move(input), fields);
        (items.*operation)(*command);
        return command;
    }
    // The output lines joined by "|", then the statistic lines.
    static std::string Answer(const TDataCommand& command) {
        TStringList lines = command.Output().Lines();
        for (const TString& line : command.Statistic().Lines()) lines.push_back(line);
        return StrToUtf8(StrJoin(lines, u"|", false, false, false));
    }
    std::string RunAnswer(TOperation operation, TStringList input) { return Answer(*Run(operation, input)); }
    // One value of every record, joined by ",".
    static std::string Column(TDataCommand& command, size_t index = 0) {
        std::string out;
        const boost::json::value records = boost::json::parse(test::Records(command));
        for (const boost::json::value& record : records.as_array())
            out += (out.empty() ? "" : ",") + std::string(record.as_array().at(index).as_string());
        return out;
    }
    void Create(const TString& line) { ASSERT_EQ(RunAnswer(&TItemList::CreateItems, {line}).substr(0, 2), "OK"); }
    TItem& At(TStringView name) {
        TItem* item = Items.FindItem(name);
        EXPECT_NE(item, nullptr) << StrToUtf8(name);
        return *item;
    }
    std::string Attributes(TStringView name) { return StrToUtf8(AttributeArrayToText(At(name).Attributes())); }
    std::string Captions(TStringView name) {
        const TCaptionArray captions = At(name).Captions();
        return StrToUtf8(StrJoin(TStringList(captions.begin(), captions.end()), u"|", false, false, false));
    }
};

TEST_F(ItemListTest, CreateItemsCreatesThenEditsByName) {
    EXPECT_EQ(RunAnswer(&TItemList::CreateItems, {u"ITEM=[A].[x].[z],[B]"}), "OK|New=2");
    EXPECT_EQ(Captions(u"A"), "x|z||||||||");
    EXPECT_EQ(Captions(u"B"), "|||||||||");
    EXPECT_EQ(At(u"A").Number(), 1000);
    EXPECT_EQ(At(u"B").Number(), 1001);

    // An existing item takes every caption of the entry, the empty ones too.
    EXPECT_EQ(RunAnswer(&TItemList::CreateItems, {u"ITEM=[a].[y]", u"ITEM=C"}), "OK|New=1");
    EXPECT_EQ(Captions(u"A"), "y|||||||||");
    EXPECT_EQ(At(u"A").Name(), u"A");
    EXPECT_EQ(Items.Count(), 3u);
}

TEST_F(ItemListTest, CreateItemsWithoutEditStopsAtAnExistingName) {
    Create(u"ITEM=A");
    EXPECT_EQ(RunAnswer(&TItemList::CreateItems, {u"EDIT=FALSE", u"ITEM=[C].[c],[a].[new],[D]"}),
              "Error: Item already exists.|Item=A");
    EXPECT_EQ(Captions(u"C"), "c|||||||||");
    EXPECT_EQ(Captions(u"A"), "|||||||||");
    EXPECT_EQ(Items.FindItem(u"D"), nullptr);
}

TEST_F(ItemListTest, CreateItemsAttributesFromTheTwelfthPart) {
    const TString captions = u".[].[].[].[].[].[].[].[].[].[]";
    struct TCase {
        TString Tail;
        std::string Attributes;
    } const cases[] = {
        {u"", "[keep].[1]"},
        {u".[Color]", "[Color].[]"},
        {u".[Color].[Red]", "[Color].[Red]"},
        {u".[Color].[Red].[].[dropped].[Color].[Blue]", "[Color].[Red],[Color].[Blue]"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Tail));
        Create(u"ITEM=[K]" + captions + u".[keep].[1]");
        Create(u"ITEM=[K]" + captions + c.Tail);
        EXPECT_EQ(Attributes(u"K"), c.Attributes);
    }
}

TEST_F(ItemListTest, CreateItemsCleansAndChecksEachPart) {
    struct TCase {
        TString Line;
        TString Adjust;
        std::string Answer;
        TString Name;
        std::string Captions;
    } const cases[] = {
        {u"ITEM=[A=b].[x[1]]", u"TRUE", "OK|New=1", u"Ab", "x(1)|||||||||"},
        {u"ITEM=[A=b].[x]", u"FALSE", "Error: Char is reserved: = [ ]|Item=A=b", u"", ""},
        {u"ITEM=[Ab].[x[1]]", u"FALSE", "Error: Char is reserved: = [ ]|Caption=x[1]", u"", ""},
        {u"ITEM=[Ab].[].[].[].[].[].[].[].[].[].[].[a=1].[v]", u"FALSE", "Error: Char is reserved: = [ ]|Attribute=a=1",
         u"", ""},
        // Control characters go before the check, with or without ADJUST.
        {u"ITEM=[T\tab].[c\x01]", u"FALSE", "OK|New=1", u"Tab", "c|||||||||"},
        {u"ITEM=[].[caption only]", u"TRUE", "Error: Empty Item.", u"", ""},
        {u"ITEM=[ ]", u"TRUE", "OK|New=0", u"", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Line));
        Items.Clear();
        EXPECT_EQ(RunAnswer(&TItemList::CreateItems, {u"ADJUST=" + c.Adjust, c.Line}), c.Answer);
        if (c.Name.empty()) {
            EXPECT_EQ(Items.Count(), 0u);
        } else {
            EXPECT_EQ(Captions(c.Name), c.Captions);
        }
    }
}

TEST_F(ItemListTest, CreateItemAnswersWithTheItemAndReusesFreedNumbers) {
    auto command = Db.Command({u"ITEM=North", u"CAPTION2=N", u"ATTRIBUTE=[Size].[3]"}, test::ItemFields());
    TItem* north = Items.CreateItem(*command);
    EXPECT_EQ(north, Items.FindItem(u"North"));
    EXPECT_EQ(test::Records(*command), R"([["North","","N","","","","","","","","","[Size].[3]"]])");
    Create(u"ITEM=South,East");
    EXPECT_EQ(RunAnswer(&TItemList::DeleteItem, {u"ITEM=South"}), "OK|Records=1");
    auto west = Db.Command({u"ITEM=West"}, test::ItemFields());
    TItem* created = Items.CreateItem(*west);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Number(), 1001);

    struct TCase {
        TString Name;
        std::string Answer;
    } const cases[] = {{u"", "Error: Empty Item."},
                       {u"nor=th", "Error: Char is reserved: = [ ]|Item=nor=th"},
                       {u"NORTH", "Error: Already exists.|Item=NORTH"}};
    for (const TCase& c : cases) {
        auto failed = Db.Command({u"ITEM=" + c.Name}, test::ItemFields());
        EXPECT_EQ(Items.CreateItem(*failed), nullptr);
        EXPECT_EQ(Answer(*failed), c.Answer);
    }
    EXPECT_EQ(Items.Count(), 3u);
}

TEST_F(ItemListTest, EditItemRenamesAndReplacesTexts) {
    Create(u"ITEM=[A].[a1].[a2].[].[].[].[].[].[].[].[].[Color].[Red],[B]");
    auto command = Run(&TItemList::EditItem, {u"ITEM=a", u"NAME=Alpha", u"CAPTION2=two"});
    EXPECT_EQ(test::Records(*command), R"([["Alpha","a1","two","","","","","","","","","[Color].[Red]"]])");
    EXPECT_EQ(Items.FindItem(u"A"), nullptr);
    EXPECT_EQ(At(u"alpha").Number(), 1000);
    Run(&TItemList::EditItem, {u"ITEM=Alpha", u"ATTRIBUTE=[Size].[L]"});
    EXPECT_EQ(Attributes(u"Alpha"), "[Size].[L]");
    EXPECT_EQ(RunAnswer(&TItemList::EditItem, {u"ITEM=Alpha", u"NAME=b"}), "Error: Already exists.|Item=b");
    EXPECT_EQ(RunAnswer(&TItemList::EditItem, {u"ITEM=Gamma"}), "Error: Not found.|Item=Gamma");
}

TEST_F(ItemListTest, DeleteItemResolvesEveryNameFirst) {
    // A built-in item (number below 1000) cannot be deleted.
    auto builtIn = std::make_unique<TItem>(&Region);
    builtIn->SetNumber(7);
    builtIn->SetName(u"Seven");
    Items.AddIdentifier(std::move(builtIn));
    Create(u"ITEM=North,South,East");
    EXPECT_EQ(RunAnswer(&TItemList::DeleteItem, {u"ITEM=North,Nowhere"}), "Error: Not found.|Item=Nowhere");
    EXPECT_NE(Items.FindItem(u"North"), nullptr);
    EXPECT_EQ(RunAnswer(&TItemList::DeleteItem, {u"ITEM=[north],East", u"ITEM=North"}), "OK|Records=2");
    EXPECT_EQ(Items.Count(), 2u);
    EXPECT_EQ(RunAnswer(&TItemList::DeleteItem, {u"ITEM=South,seven"}), "Error: Fixed.|Item=Seven");
    EXPECT_EQ(Items.Count(), 2u);
    EXPECT_EQ(Items.DeleteItems(), 2);
    EXPECT_EQ(Items.Count(), 0u);
    EXPECT_EQ(Items.FindItem(u"South"), nullptr);
}

TEST_F(ItemListTest, ShowItemsPagesFiltersAndSorts) {
    Create(u"ITEM=[Delta].[x],[Alpha],[Echo].[ex],[Bravo],[Charlie].[x]");
    struct TCase {
        TStringList Input;
        std::string Names;
    } const cases[] = {
        {{}, "Alpha,Bravo,Charlie,Delta,Echo"},
        {{u"STARTRECORD=3", u"MAXRECORDS=2"}, "Charlie,Delta"},
        {{u"STARTRECORD=1", u"MAXRECORDS=2"}, "Alpha,Bravo"},
        {{u"STARTRECORD=0", u"MAXRECORDS=0"}, "Alpha,Bravo,Charlie,Delta,Echo"},
        {{u"STARTRECORD=9"}, ""},
        {{u"SORT=NUMBER.D"}, "Charlie,Bravo,Echo,Alpha,Delta"},
        {{u"SORT=ITEM.DESC", u"MAXRECORDS=2"}, "Echo,Delta"},
        // FIND counts only matching items for STARTRECORD, and also looks at captions.
        {{u"FIND=%X", u"STARTRECORD=2"}, "Delta,Echo"},
        {{u"FIND=%X%"}, "Charlie,Delta,Echo"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(StrJoin(c.Input, u" ", false, false, false)));
        auto command = Run(&TItemList::ShowItems, c.Input);
        ASSERT_EQ(command->Output()[0], u"OK");
        EXPECT_EQ(Column(*command), c.Names);
    }
    EXPECT_EQ(RunAnswer(&TItemList::ShowItems, {u"SORT=COLOR"}), "Error: Invalid sort.|Sort=COLOR");
}

TEST_F(ItemListTest, ShowItemAnswersOneItem) {
    Create(u"ITEM=[North].[n]");
    auto command = Run(&TItemList::ShowItem, {u"ITEM=north"});
    EXPECT_EQ(test::Records(*command), R"([["North","n","","","","","","","","","",""]])");
    EXPECT_EQ(Answer(*command), "OK|Records=1");
    EXPECT_EQ(RunAnswer(&TItemList::ShowItem, {u"ITEM=South"}), "Error: Not found.|Item=South");
}

TEST_F(ItemListTest, ShowItemAttributesListsDistinctPairsIgnoringCase) {
    const TString empty10 = u".[].[].[].[].[].[].[].[].[].[]";
    Create(u"ITEM=[A]" + empty10 + u".[Color].[Red].[size].[L]");
    Create(u"ITEM=[B]" + empty10 + u".[color].[RED].[Color].[blue]");
    Create(u"ITEM=[C]" + empty10 + u".[Size].[l].[Shape].[Round]");
    const test::TFieldList fields{{u"Attribute", TFieldKind::fkString}, {u"Value", TFieldKind::fkString}};
    struct TCase {
        TStringList Input;
        std::string Records;
    } const cases[] = {
        {{}, R"([["Color","blue"],["Color","Red"],["Shape","Round"],["size","L"]])"},
        {{u"ATTRIBUTE=[COLOR],Size"}, R"([["Color","blue"],["Color","Red"],["size","L"]])"},
        {{u"MAXRECORDS=3"}, R"([["Color","blue"],["Color","Red"],["Shape","Round"]])"},
        {{u"ATTRIBUTE=Weight"}, "[]"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(StrJoin(c.Input, u" ", false, false, false)));
        auto command = Run(&TItemList::ShowItemAttributes, c.Input, fields);
        EXPECT_EQ(test::Records(*command), c.Records);
    }
}

TEST_F(ItemListTest, AttributeCommands) {
    const TString empty10 = u".[].[].[].[].[].[].[].[].[].[]";
    Create(u"ITEM=[A]" + empty10 + u".[Color].[Red].[Size].[L].[Color].[Dark]");
    Create(u"ITEM=[B]" + empty10 + u".[Size].[S]");
    Create(u"ITEM=C");
    Region.StandardAttributes = {u"Color", u" color ", u"Size"};

    EXPECT_EQ(RunAnswer(&TItemList::SetItemAttribute,
                        {u"ITEM=A,B", u"ATTRIBUTE=[size].[XL],[Shape].[Round]", u"ATTRIBUTE=[Color]"}),
              "OK|Records=2");
    EXPECT_EQ(Attributes(u"A"), "[Size].[XL],[Color].[Dark],[Shape].[Round]");
    EXPECT_EQ(Attributes(u"B"), "[Size].[XL],[Shape].[Round]");
    EXPECT_EQ(RunAnswer(&TItemList::SetItemAttribute, {u"ITEM=A", u"ATTRIBUTE=[a].[b].[c]"}),
              "Error: Invalid attribute.");

    EXPECT_EQ(RunAnswer(&TItemList::DeleteItemAttribute, {u"ITEM=A,C", u"ATTRIBUTE=SHAPE,[color]"}), "OK|Records=2");
    EXPECT_EQ(Attributes(u"A"), "[Size].[XL]");
    EXPECT_EQ(RunAnswer(&TItemList::DeleteItemAttribute, {u"ITEM=B,Z"}), "Error: Not found.|Item=Z");
    EXPECT_EQ(Attributes(u"B"), "[Size].[XL],[Shape].[Round]");

    // Records counts the items that lost something; the standard attributes go only when asked.
    EXPECT_EQ(RunAnswer(&TItemList::DeleteDimensionAttribute, {u"ATTRIBUTE=Shape"}), "OK|Records=1");
    EXPECT_EQ(Region.StandardAttributes.size(), 3u);
    EXPECT_EQ(RunAnswer(&TItemList::DeleteDimensionAttribute, {u"ATTRIBUTE=COLOR", u"DELETESTANDARD=TRUE"}),
              "OK|Records=0");
    EXPECT_EQ(Region.StandardAttributes, TStringList{u"Size"});
    Create(u"ITEM=[C]" + empty10 + u".[Weight].[1]");
    EXPECT_EQ(RunAnswer(&TItemList::DeleteDimensionAttribute, {}), "OK|Records=3");
    for (TStringView name : {u"A", u"B", u"C"}) EXPECT_EQ(At(name).AttributeCount(), 0u);
    EXPECT_EQ(Region.StandardAttributes.size(), 1u);
    EXPECT_EQ(RunAnswer(&TItemList::DeleteDimensionAttribute, {u"DELETESTANDARD=TRUE"}), "OK|Records=0");
    EXPECT_TRUE(Region.StandardAttributes.empty());
}

TEST_F(ItemListTest, DeleteStandardAttributes) {
    Region.StandardAttributes = {u"Color", u"Size", u" COLOR "};
    EXPECT_FALSE(Region.DeleteStandardAttributes({u"Weight"}));
    EXPECT_TRUE(Region.DeleteStandardAttributes({u"color"}));
    EXPECT_EQ(Region.StandardAttributes, TStringList{u"Size"});
    EXPECT_TRUE(Region.DeleteStandardAttributes({}));
    EXPECT_FALSE(Region.DeleteStandardAttributes({}));
}

TEST_F(ItemListTest, Selections) {
    Create(u"ITEM=[Delta],[alpha],[Echo],[Bravo],[Charlie]");
    auto names = [](const TItemArray& items) {
        TString out;
        for (const TItem* item : items) out += (out.empty() ? u"" : u",") + item->Name();
        return StrToUtf8(out);
    };
    TItemArray items;
    struct TCase {
        TString Start, End;
        std::string Names;
    } const cases[] = {
        {u"Bravo", u"Delta", "Delta,Bravo,Charlie"},  // results are in number order
        {u"Delta", u"bravo", "Delta,Bravo,Charlie"},
        {u"B", u"Cz", "Bravo,Charlie"},
        {u"A", u"a", ""},
        {u"Zulu", u"Zz", ""},
        {u"0", u"Alpha", "alpha"},
        {u"Charlie", u"Charlie", "Charlie"},
    };
    for (const TCase& c : cases) {
        Items.NameRangeItems(c.Start, c.End, items);
        EXPECT_EQ(names(items), c.Names) << StrToUtf8(c.Start) << ".." << StrToUtf8(c.End);
    }

    Items.NumberRangeDateTimeItems(&At(u"Bravo"), &At(u"alpha"), items);
    EXPECT_EQ(names(items), "alpha,Echo,Bravo");
    TItem stranger(&Region);
    Items.NumberRangeDateTimeItems(&At(u"Bravo"), &stranger, items);
    EXPECT_TRUE(items.empty());

    Run(&TItemList::SetItemAttribute, {u"ITEM=Echo,Alpha", u"ATTRIBUTE=[Color].[Red]"});
    EXPECT_TRUE(Items.AttributeItems({u" color", u"RED "}, items));
    EXPECT_EQ(names(items), "alpha,Echo");
    EXPECT_FALSE(Items.AttributeItems({u"Color", u"Blue"}, items));
    EXPECT_TRUE(items.empty());
}

TEST_F(ItemListTest, ShowItemTablesWithoutTables) {
    const test::TFieldList fields = [] {
        test::TFieldList f = test::ItemFields();
        f.push_back({u"Tables", TFieldKind::fkString});
        return f;
    }();
    EXPECT_EQ(Answer(*Run(&TItemList::ShowItemTables, {}, fields)), "Error: No items.");
    Create(u"ITEM=North,South");
    auto all = Run(&TItemList::ShowItemTables, {u"ITEM=South"}, fields);
    EXPECT_EQ(test::Records(*all), R"([["South","","","","","","","","","","","",""]])");
    EXPECT_EQ(Column(*Run(&TItemList::ShowItemTables, {}, fields)), "North,South");
    EXPECT_EQ(Answer(*Run(&TItemList::ShowItemTables, {u"NULLS=FALSE"}, fields)), "OK|Records=0");
    EXPECT_EQ(Answer(*Run(&TItemList::ShowItemTables, {u"TABLE=[Sales],Costs"}, fields)),
              "Error: Not found.|Table=Sales");
    EXPECT_EQ(Answer(*Run(&TItemList::ShowItemTables, {u"ITEM=West"}, fields)), "Error: Not found.|Item=West");
}

TEST_F(ItemListTest, ConversionAnswers) {
    Create(u"ITEM=North");
    TDimensionList& dimensions = Db.Dimensions();
    TItemList& day = dimensions.DayDimension()->Items();
    struct TCase {
        TString Conversion;
        std::string Answer;
    } const cases[] = {
        {u"Month", "2024-02"},
        {u"dayofweek", "4"},
        {u"Day", "2024-02-29"},
        {u"Hour", "Error: Invalid conversion.|Conversion=Hour"},
        {u"Region", "Error: Invalid conversion.|Conversion=Region"},
        {u"Nothing", "Error: Dimension not found.|Dimension=Nothing"},
    };
    for (const TCase& c : cases) {
        auto command = Run(day, &TItemList::ShowConversionItem, {u"ITEM=2024-02-29", u"CONVERSION=" + c.Conversion});
        EXPECT_EQ(command->Output()[0] == u"OK" ? Column(*command) : Answer(*command), c.Answer)
            << StrToUtf8(c.Conversion);
    }
    EXPECT_EQ(RunAnswer(&TItemList::ShowConversionItem, {u"ITEM=North", u"CONVERSION=Day"}),
              "Error: Invalid conversion.|Conversion=Day");

    test::TFieldList fields{{u"Dimension", TFieldKind::fkString}, {u"DimensionOriginalName", TFieldKind::fkString}};
    for (const auto& field : test::ItemFields()) fields.push_back(field);
    auto dates = Run(day, &TItemList::ShowConversionItems, {u"ITEM=2024-02-29"}, fields);
    EXPECT_EQ(Column(*dates),
              "Day,Week,Month,Quarter,HalfYear,Year,OffsetYear,DayOfWeek,DayOfMonth,DayOfYear,WeekOfYear,"
              "MonthOfYear,QuarterOfYear,HalfYearOfYear");
    EXPECT_EQ(Column(*dates, 2), "2024-02-29,2024-09,2024-02,2024-1,2024-1,2024,2024-2025,4,29,060,09,02,1,1");
    auto times =
        Run(dimensions.SecondDimension()->Items(), &TItemList::ShowConversionItems, {u"ITEM=13:05:09"}, fields);
    EXPECT_EQ(Column(*times), "Second,Minute,Hour,HalfDay,SecondOfMinute,SecondOfHour,MinuteOfHour");
    EXPECT_EQ(Column(*times, 2), "13:05:09,13:05,13,2,09,0309,05");
    auto plain = Run(dimensions.FixedDimension(TDimensionKind::dkDayOfWeek)->Items(), &TItemList::ShowConversionItems,
                     {u"ITEM=1"}, fields);
    EXPECT_EQ(Answer(*plain), "OK|Records=0");
    EXPECT_EQ(Answer(*Run(&TItemList::ShowConversionItems, {u"ITEM=North"}, fields)), "OK|Records=0");
}

TEST_F(ItemListTest, ShowOffsetItemShiftsCalendarItems) {
    Create(u"ITEM=North");
    TDimensionList& dimensions = Db.Dimensions();
    struct TCase {
        TDimensionKind Kind;
        TString Item;
        TString Offset;
        std::string Name;
    } const cases[] = {
        {TDimensionKind::dkDay, u"2024-01-31", u"OFFSET=30", "2024-02-29"},
        {TDimensionKind::dkDay, u"2024-01-31", u"offset=7", "2024-02-07"},
        {TDimensionKind::dkDay, u"2024-01-31", u"OFFSET=0", "2024-01-31"},
        {TDimensionKind::dkDay, u"2024-01-31", u"OFFSET=abc", "2024-01-31"},
        {TDimensionKind::dkHour, u"23", u"OFFSET=2", "01"},
        {TDimensionKind::dkDayOfWeek, u"1", u"OFFSET=3", "1"},
    };
    for (const TCase& c : cases) {
        auto command =
            Run(dimensions.FixedDimension(c.Kind)->Items(), &TItemList::ShowOffsetItem, {u"ITEM=" + c.Item, c.Offset});
        EXPECT_EQ(Column(*command), c.Name) << StrToUtf8(c.Item + u" " + c.Offset);
    }
    EXPECT_EQ(Column(*Run(&TItemList::ShowOffsetItem, {u"ITEM=North", u"OFFSET=3"})), "North");
    EXPECT_EQ(RunAnswer(&TItemList::ShowOffsetItem, {u"ITEM=South"}), "Error: Not found.|Item=South");
}

}  // namespace
}  // namespace molvex
