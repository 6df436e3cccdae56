/*
 * Exercises a dimension's item list end to end: creating, editing, deleting, paging, selecting and
 * converting items, and handling their attributes. Each test gets a fresh database with one user
 * dimension, fills it through the bracketed item syntax, then runs a list method directly or a
 * command through its declaration. The helpers flatten answers into short strings, so an expected
 * value shows result lines and statistics in one literal. Items are numbered from 1000 in creation
 * order, and several expected orders rest on that, so changing the order of names in a setup line
 * changes the results below it.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "api/commands/CommandDeclarations.h"
#include "foundation/UtilAttribute.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using TOperation = std::function<void(TItemList&, TDataCommand&)>;
using TDeclared = const TCommandDeclaration& (*)();

// A user dimension "Region" in a database of its own.
class ItemListTest : public ::testing::Test {
protected:
    // Declaration order matters here: members are initialised from top to bottom, so the database
    // must exist before Region is added to it, and Region before Items refers to its list.
    test::TModelDatabase Db{"ItemListTest"};
    TDimension& Region = Db.AddDimension(u"Region");
    TItemList& Items = Region.Items();

    // Shorthand for the common case, running against the list of Region. The other overload takes
    // the list as an argument, which the calendar tests need.
    std::unique_ptr<test::TTestDataCommand> Run(TOperation operation, TStringList input,
                                                const test::TFieldList& fields = test::ItemFields()) {
        return Run(Items, operation, std::move(input), fields);
    }
    std::unique_ptr<test::TTestDataCommand> Run(TItemList& items, TOperation operation, TStringList input,
                                                const test::TFieldList& fields = test::ItemFields()) {
        auto command = Db.Command(std::move(input), fields);
        // TOperation is a std::function, so the same call serves a member pointer such as
        // &TItemList::EditItem, with the list as its object, and a lambda that already holds its
        // options.
        operation(items, *command);
        return command;
    }
    // The output lines joined by "|", then the statistic lines.
    static std::string Answer(const TDataCommand& command) {
        // An error thus reads "Error: Not found.|Item=South" and a success "OK|Records=1", the
        // count coming from the statistic lines.
        TStringList lines = command.Output().Lines();
        for (const TString& line : command.Statistic().Lines()) lines.push_back(line);
        return StrToUtf8(StrJoin(lines, u"|", false, false, false));
    }
    std::string RunAnswer(TOperation operation, TStringList input) { return Answer(*Run(operation, input)); }
    // The answers about one item: "Show Item" and "Show Conversion Items".
    static TOperation ShowItem(TString item) {
        // The name is captured by value because the returned operation runs after this function's
        // parameter is gone.
        return [item](TItemList& items, TDataCommand& command) { items.ShowItem({.Item = item}, command); };
    }
    static TOperation ShowConversionItems(TString item) {
        return [item](TItemList& items, TDataCommand& command) { items.ShowConversionItems({.Item = item}, command); };
    }
    // A command on Region run by its declaration, as the API runs it.
    std::string RunAnswer(TDeclared declared, TStringList input) {
        // A declaration function takes no arguments and so cannot convert to TOperation, which
        // keeps the two RunAnswer overloads apart. The dimension has to be named in the input
        // here, as no list is passed in.
        input.insert(input.begin(), u"DIMENSION=Region");
        auto command = Db.Command(std::move(input), {});
        Db.Run(declared, *command);
        return Answer(*command);
    }
    // One value of every record, joined by ",".
    static std::string Column(TDataCommand& command, size_t index = 0) {
        std::string out;
        // Records are a JSON array of arrays, one inner array per record in field order. With the
        // item fields, index 0 is the item name; tests that put other fields in front ask for a
        // later index.
        const boost::json::value records = boost::json::parse(test::Records(command));
        for (const boost::json::value& record : records.as_array())
            out += (out.empty() ? "" : ",") + std::string(record.as_array().at(index).as_string());
        return out;
    }
    // "OK" and the count of new items, or the error lines.
    std::string CreateItems(TStringList items, bool adjust = true, bool edit = true) {
        THttpCommandStrings output;
        // Starts at -1 so that a success that never sets the count would show up as "New=-1"
        // instead of passing for zero.
        int32_t created = -1;
        if (!Items.CreateItems({.Items = std::move(items), .Adjust = adjust, .Edit = edit}, output, created))
            return StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false));
        // A successful call must leave the error output empty; the answer text is built here from
        // the count alone.
        EXPECT_EQ(output.Count(), 0u);
        return "OK|New=" + std::to_string(created);
    }
    // Compares just the first two characters, so it accepts any number of new items and also
    // serves to edit existing ones. A failed ASSERT leaves this helper but not the calling test.
    void Create(const TString& items) { ASSERT_EQ(CreateItems({items}).substr(0, 2), "OK"); }
    // For names that are expected to exist. Lookup ignores case, so At(u"alpha") finds an item
    // named "Alpha".
    TItem& At(TStringView name) {
        TItem* item = Items.FindItem(name);
        EXPECT_NE(item, nullptr) << StrToUtf8(name);
        return *item;
    }
    std::string Attributes(TStringView name) { return StrToUtf8(AttributeArrayToText(At(name).Attributes())); }
    std::string Captions(TStringView name) {
        // There are ten captions and the join keeps empty ones, so an expected string always has
        // nine bars: "x|z||||||||" is x, z and eight empty captions.
        const TCaptionArray captions = At(name).Captions();
        return StrToUtf8(StrJoin(TStringList(captions.begin(), captions.end()), u"|", false, false, false));
    }
};

TEST_F(ItemListTest, CreateItemsCreatesThenEditsByName) {
    // Commas separate entries and dots separate the parts of one entry: the name first, then the
    // captions. A gets captions x and z, B gets none.
    EXPECT_EQ(CreateItems({u"[A].[x].[z],[B]"}), "OK|New=2");
    EXPECT_EQ(Captions(u"A"), "x|z||||||||");
    EXPECT_EQ(Captions(u"B"), "|||||||||");
    EXPECT_EQ(At(u"A").Number(), 1000);
    EXPECT_EQ(At(u"B").Number(), 1001);

    // An existing item takes every caption of the entry, the empty ones too.
    EXPECT_EQ(CreateItems({u"[a].[y]", u"C"}), "OK|New=1");
    EXPECT_EQ(Captions(u"A"), "y|||||||||");
    EXPECT_EQ(At(u"A").Name(), u"A");
    EXPECT_EQ(Items.Count(), 3u);
}

TEST_F(ItemListTest, CreateItemsWithoutEditStopsAtAnExistingName) {
    Create(u"A");
    // Entries are handled in order and nothing is rolled back: C, before the clash, stays with its
    // caption, while D, after it, is never reached. The error gives the stored name A, not the
    // typed "a".
    EXPECT_EQ(CreateItems({u"[C].[c],[a].[new],[D]"}, true, false), "Error: Item already exists.|Item=A");
    EXPECT_EQ(Captions(u"C"), "c|||||||||");
    EXPECT_EQ(Captions(u"A"), "|||||||||");
    EXPECT_EQ(Items.FindItem(u"D"), nullptr);
}

TEST_F(ItemListTest, CreateItemsAttributesFromTheTwelfthPart) {
    // Ten empty captions. With the name as part one they fill parts two to eleven, so whatever is
    // appended next starts at the twelfth part, where attribute names and values alternate.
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
        // Puts K back to [keep].[1] before each case, so the first case can tell "left alone" from
        // "cleared" and the others show that old attributes are replaced, not added to.
        Create(u"[K]" + captions + u".[keep].[1]");
        Create(u"[K]" + captions + c.Tail);
        EXPECT_EQ(Attributes(u"K"), c.Attributes);
    }
}

TEST_F(ItemListTest, CreateItemsCleansAndChecksEachPart) {
    // With Adjust, reserved characters are repaired: "A=b" becomes "Ab" and "x[1]" becomes "x(1)".
    // Without it, the first offending part is reported as Item, Caption or Attribute. A caption
    // without a name is an error, while an entry that is blank altogether is skipped and counts as
    // no new item.
    struct TCase {
        TString Line;
        bool Adjust;
        std::string Answer;
        // An empty name marks a case that must leave the list empty.
        TString Name;
        std::string Captions;
    } const cases[] = {
        {u"[A=b].[x[1]]", true, "OK|New=1", u"Ab", "x(1)|||||||||"},
        {u"[A=b].[x]", false, "Error: Char is reserved: = [ ]|Item=A=b", u"", ""},
        {u"[Ab].[x[1]]", false, "Error: Char is reserved: = [ ]|Caption=x[1]", u"", ""},
        {u"[Ab].[].[].[].[].[].[].[].[].[].[].[a=1].[v]", false, "Error: Char is reserved: = [ ]|Attribute=a=1", u"",
         ""},
        // Control characters go before the check, with or without Adjust.
        {u"[T\tab].[c\x01]", false, "OK|New=1", u"Tab", "c|||||||||"},
        {u"[].[caption only]", true, "Error: Empty Item.", u"", ""},
        {u"[ ]", true, "OK|New=0", u"", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Line));
        // Each case needs an empty list: "Ab" would otherwise survive from the first case and
        // break the zero count of the cases that create nothing.
        Items.Clear();
        EXPECT_EQ(CreateItems({c.Line}, c.Adjust), c.Answer);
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
    // The returned pointer is the item held by the list itself, not a copy.
    EXPECT_EQ(north, Items.FindItem(u"North"));
    EXPECT_EQ(test::Records(*command), R"([["North","","N","","","","","","","","","[Size].[3]"]])");
    Create(u"South,East");
    // North, South and East hold 1000, 1001 and 1002. Deleting South frees 1001, and West takes
    // that gap rather than 1003.
    EXPECT_EQ(RunAnswer(&DeleteItemDeclaration, {u"ITEM=South"}), "OK|Records=1");
    auto west = Db.Command({u"ITEM=West"}, test::ItemFields());
    TItem* created = Items.CreateItem(*west);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Number(), 1001);

    // The duplicate check ignores case, and the message repeats the name as typed, "NORTH". That
    // differs from CreateItems without editing, which reports the stored name.
    struct TCase {
        TString Name;
        std::string Answer;
    } const cases[] = {{u"", "Error: Empty Item."},
                       {u"nor=th", "Error: Char is reserved: = [ ]|Item=nor=th"},
                       {u"NORTH", "Error: Already exists.|Item=NORTH"}};
    for (const TCase& c : cases) {
        auto failed = Db.Command({u"ITEM=" + c.Name}, test::ItemFields());
        // Failure is signalled by a null result with the reason in the command's output; the final
        // count of three confirms that none of these cases added an item.
        EXPECT_EQ(Items.CreateItem(*failed), nullptr);
        EXPECT_EQ(Answer(*failed), c.Answer);
    }
    EXPECT_EQ(Items.Count(), 3u);
}

TEST_F(ItemListTest, EditItemRenamesAndReplacesTexts) {
    Create(u"[A].[a1].[a2].[].[].[].[].[].[].[].[].[Color].[Red],[B]");
    // Texts that the input doesn't mention stay: the caption a1 and the Color attribute survive,
    // while CAPTION2 changes from a2 to two. A rename keeps the number, 1000.
    auto command = Run(&TItemList::EditItem, {u"ITEM=a", u"NAME=Alpha", u"CAPTION2=two"});
    EXPECT_EQ(test::Records(*command), R"([["Alpha","a1","two","","","","","","","","","[Color].[Red]"]])");
    EXPECT_EQ(Items.FindItem(u"A"), nullptr);
    EXPECT_EQ(At(u"alpha").Number(), 1000);
    // Giving ATTRIBUTE replaces the whole set, so [Color].[Red] disappears instead of being joined
    // by the new pair.
    Run(&TItemList::EditItem, {u"ITEM=Alpha", u"ATTRIBUTE=[Size].[L]"});
    EXPECT_EQ(Attributes(u"Alpha"), "[Size].[L]");
    EXPECT_EQ(RunAnswer(&TItemList::EditItem, {u"ITEM=Alpha", u"NAME=b"}), "Error: Already exists.|Item=b");
    EXPECT_EQ(RunAnswer(&TItemList::EditItem, {u"ITEM=Gamma"}), "Error: Not found.|Item=Gamma");
}

TEST_F(ItemListTest, DeleteItemResolvesEveryNameFirst) {
    // A built-in item (number below 1000) cannot be deleted.
    auto builtIn = std::make_unique<TItem>(&Region);
    // The number is set before the item is handed over, since the list takes ownership with the
    // move and the local pointer is empty afterwards.
    builtIn->SetNumber(7);
    builtIn->SetName(u"Seven");
    Items.AddIdentifier(std::move(builtIn));
    Create(u"North,South,East");
    // North exists, but one unknown name stops the command before anything is deleted.
    EXPECT_EQ(RunAnswer(&DeleteItemDeclaration, {u"ITEM=North,Nowhere"}), "Error: Not found.|Item=Nowhere");
    EXPECT_NE(Items.FindItem(u"North"), nullptr);
    // Names may be bracketed, listed with commas or spread over several ITEM lines. North is named
    // twice in different case yet counted once, giving two records.
    EXPECT_EQ(RunAnswer(&DeleteItemDeclaration, {u"ITEM=[north],East", u"ITEM=North"}), "OK|Records=2");
    EXPECT_EQ(Items.Count(), 2u);
    // The built-in item blocks the whole request, so South stays as well. Clearing the whole list
    // with DeleteItems() has no such limit and removes both.
    EXPECT_EQ(RunAnswer(&DeleteItemDeclaration, {u"ITEM=South,seven"}), "Error: Fixed.|Item=Seven");
    EXPECT_EQ(Items.Count(), 2u);
    EXPECT_EQ(Items.DeleteItems(), 2);
    EXPECT_EQ(Items.Count(), 0u);
    EXPECT_EQ(Items.FindItem(u"South"), nullptr);
}

TEST_F(ItemListTest, ShowItemsPagesFiltersAndSorts) {
    // Created out of alphabetical order on purpose: Delta is 1000, Alpha 1001, Echo 1002, Bravo
    // 1003 and Charlie 1004, so sorting by name and sorting by number give different answers.
    Create(u"[Delta].[x],[Alpha],[Echo].[ex],[Bravo],[Charlie].[x]");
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
    Create(u"[North].[n]");
    auto command = Run(ShowItem(u"north"), {});
    // The record holds twelve values: the name in its stored spelling, ten captions and the
    // attribute text.
    EXPECT_EQ(test::Records(*command), R"([["North","n","","","","","","","","","",""]])");
    EXPECT_EQ(Answer(*command), "OK|Records=1");
    EXPECT_EQ(RunAnswer(ShowItem(u"South"), {}), "Error: Not found.|Item=South");
}

TEST_F(ItemListTest, ShowItemAttributesListsDistinctPairsIgnoringCase) {
    const TString empty10 = u".[].[].[].[].[].[].[].[].[].[]";
    // The three items hold seven pairs but four distinct ones when case is ignored. The spelling
    // met first wins, hence "Red" and "size" from A rather than "RED" and "Size" from later items.
    Create(u"[A]" + empty10 + u".[Color].[Red].[size].[L]");
    Create(u"[B]" + empty10 + u".[color].[RED].[Color].[blue]");
    Create(u"[C]" + empty10 + u".[Size].[l].[Shape].[Round]");
    const test::TFieldList fields{{u"Attribute", TFieldKind::fkString}, {u"Value", TFieldKind::fkString}};
    struct TCase {
        TShowItemAttributesOptions Options;
        // Records are sorted by name, then value, ignoring case: "blue" precedes "Red", and
        // "Shape" precedes "size". A limit of zero means no limit, and filtering by an unused name
        // gives an empty result, not an error.
        std::string Records;
    } const cases[] = {
        {{}, R"([["Color","blue"],["Color","Red"],["Shape","Round"],["size","L"]])"},
        {{.Attributes = {u"[COLOR],Size"}}, R"([["Color","blue"],["Color","Red"],["size","L"]])"},
        {{.Attributes = {u"Shape", u"color"}}, R"([["Color","blue"],["Color","Red"],["Shape","Round"]])"},
        {{.MaxRecords = 3}, R"([["Color","blue"],["Color","Red"],["Shape","Round"]])"},
        {{.MaxRecords = 0}, R"([["Color","blue"],["Color","Red"],["Shape","Round"],["size","L"]])"},
        {{.Attributes = {u"Weight"}}, "[]"},
    };
    for (const TCase& c : cases) {
        auto command =
            Run([&](TItemList& items, TDataCommand& run) { items.ShowItemAttributes(c.Options, run); }, {}, fields);
        EXPECT_EQ(test::Records(*command), c.Records);
    }
}

TEST_F(ItemListTest, AttributeCommands) {
    const TString empty10 = u".[].[].[].[].[].[].[].[].[].[]";
    Create(u"[A]" + empty10 + u".[Color].[Red].[Size].[L].[Color].[Dark]");
    Create(u"[B]" + empty10 + u".[Size].[S]");
    Create(u"C");
    Region.StandardAttributes = {u"Color", u" color ", u"Size"};

    // On A, [size].[XL] changes the value of the existing pair and keeps its spelling, Shape is
    // appended, and [Color] without a value removes the first Color pair, so Dark remains. B has
    // no Color, and none is added.
    EXPECT_EQ(RunAnswer(&SetItemAttributeDeclaration,
                        {u"ITEM=A,B", u"ATTRIBUTE=[size].[XL],[Shape].[Round]", u"ATTRIBUTE=[Color]"}),
              "OK|Records=2");
    EXPECT_EQ(Attributes(u"A"), "[Size].[XL],[Color].[Dark],[Shape].[Round]");
    EXPECT_EQ(Attributes(u"B"), "[Size].[XL],[Shape].[Round]");
    // An entry is a name with at most one value, so three parts are rejected.
    EXPECT_EQ(RunAnswer(&SetItemAttributeDeclaration, {u"ITEM=A", u"ATTRIBUTE=[a].[b].[c]"}),
              "Error: Invalid attribute.");

    // The count here is of the items addressed: C has no attributes at all and is still counted.
    EXPECT_EQ(RunAnswer(&DeleteItemAttributeDeclaration, {u"ATTRIBUTE=SHAPE,[color]", u"ITEM=A,C"}), "OK|Records=2");
    EXPECT_EQ(Attributes(u"A"), "[Size].[XL]");
    // Z is looked up before anything is removed, so B keeps both of its pairs.
    EXPECT_EQ(RunAnswer(&DeleteItemAttributeDeclaration, {u"ITEM=B,Z"}), "Error: Not found.|Item=Z");
    EXPECT_EQ(Attributes(u"B"), "[Size].[XL],[Shape].[Round]");

    // The count is of the items that lost something; the standard attributes go only when asked.
    EXPECT_EQ(Items.DeleteDimensionAttribute({.Attributes = {u"Shape"}}), 1);
    EXPECT_EQ(Region.StandardAttributes.size(), 3u);
    // No item has Color any more, hence zero, yet both "Color" and " color " leave the standard
    // list: the comparison ignores case and surrounding blanks.
    EXPECT_EQ(Items.DeleteDimensionAttribute({.Attributes = {u"COLOR"}, .DeleteStandard = true}), 0);
    EXPECT_EQ(Region.StandardAttributes, TStringList{u"Size"});
    Create(u"[C]" + empty10 + u".[Weight].[1]");
    // No names means all attributes. A, B and C each have one pair to lose; the standard list is
    // left as it is because DeleteStandard is not set.
    EXPECT_EQ(Items.DeleteDimensionAttribute({}), 3);
    for (TStringView name : {u"A", u"B", u"C"}) EXPECT_EQ(At(name).AttributeCount(), 0u);
    EXPECT_EQ(Region.StandardAttributes.size(), 1u);
    EXPECT_EQ(Items.DeleteDimensionAttribute({.DeleteStandard = true}), 0);
    EXPECT_TRUE(Region.StandardAttributes.empty());
}

TEST_F(ItemListTest, DeleteStandardAttributes) {
    Region.StandardAttributes = {u"Color", u"Size", u" COLOR "};
    // The result tells whether anything was removed. An empty argument clears the list, and
    // returns false once there is nothing left to clear.
    EXPECT_FALSE(Region.DeleteStandardAttributes({u"Weight"}));
    EXPECT_TRUE(Region.DeleteStandardAttributes({u"color"}));
    EXPECT_EQ(Region.StandardAttributes, TStringList{u"Size"});
    EXPECT_TRUE(Region.DeleteStandardAttributes({}));
    EXPECT_FALSE(Region.DeleteStandardAttributes({}));
}

TEST_F(ItemListTest, Selections) {
    Create(u"[Delta],[alpha],[Echo],[Bravo],[Charlie]");
    auto names = [](const TItemArray& items) {
        TString out;
        for (const TItem* item : items) out += (out.empty() ? u"" : u",") + item->Name();
        return StrToUtf8(out);
    };
    TItemArray items;
    // The ends of a name range are inclusive, may be given in either order and need not exist: B
    // to Cz finds Bravo and Charlie. "A" to "a" finds nothing because "alpha" sorts after both.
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
        // The same vector is passed each time, so the empty cases also prove that earlier results
        // are cleared out.
        Items.NameRangeItems(c.Start, c.End, items);
        EXPECT_EQ(names(items), c.Names) << StrToUtf8(c.Start) << ".." << StrToUtf8(c.End);
    }

    // Bravo is 1003 and alpha 1001, so the ends arrive reversed; the result is still 1001 to 1003
    // in number order.
    Items.NumberRangeDateTimeItems(&At(u"Bravo"), &At(u"alpha"), items);
    EXPECT_EQ(names(items), "alpha,Echo,Bravo");
    // An item that was never added to the list cannot bound a range, and the previous result must
    // be emptied.
    TItem stranger(&Region);
    Items.NumberRangeDateTimeItems(&At(u"Bravo"), &stranger, items);
    EXPECT_TRUE(items.empty());

    RunAnswer(&SetItemAttributeDeclaration, {u"ITEM=Echo,Alpha", u"ATTRIBUTE=[Color].[Red]"});
    // Name and value match without regard to case or surrounding blanks. The return value tells
    // whether any item matched.
    EXPECT_TRUE(Items.AttributeItems({u" color", u"RED "}, items));
    EXPECT_EQ(names(items), "alpha,Echo");
    EXPECT_FALSE(Items.AttributeItems({u"Color", u"Blue"}, items));
    EXPECT_TRUE(items.empty());
}

// The attribute index answers what a check of every item answers, after every kind of change.
TEST_F(ItemListTest, AttributeItemsFollowEveryChange) {
    // The lists mix case, surrounding blanks and non-ASCII letters, the places where an index key
    // and a direct comparison could disagree.
    const TStringList names = {u"Color", u" colour", u"GRÖSSE", u"größe"};
    const TStringList values = {u"Red", u"red ", u"ÄPFEL", u"äpfel", u"Blue"};
    // The fixed seed lets a failing round be reproduced by running the same build again.
    std::mt19937 random(7);
    const auto pick = [&random](const TStringList& list) { return list[random() % list.size()]; };
    // Needs a list that isn't empty, because of the modulo. The deletion branch below guards this
    // by acting only when more than two items remain.
    const auto anyItem = [&]() -> TItem& { return Items.Item(random() % Items.Count()); };
    const auto check = [&](int round) {
        for (const TString& name : names)
            for (const TString& value : values) {
                TItemArray expected;
                // The plain scan is the reference. Comparing the two vectors checks order as well
                // as content, so the index has to answer in list order.
                for (size_t i = 0; i < Items.Count(); ++i)
                    if (Items.Item(i).CheckAttribute({name, value})) expected.push_back(&Items.Item(i));
                TItemArray items;
                EXPECT_EQ(Items.AttributeItems({name, value}, items), !expected.empty());
                ASSERT_EQ(items, expected) << "round " << round << " " << StrToUtf8(name) << "=" << StrToUtf8(value);
            }
    };
    Create(u"I0,I1,I2,I3,I4,I5");
    int nextName = 6;
    for (int round = 0; round < 300; ++round) {
        switch (random() % 8) {
            case 0:
                RunAnswer(&SetItemAttributeDeclaration,
                          {u"ITEM=" + anyItem().Name(), u"ATTRIBUTE=[" + pick(names) + u"].[" + pick(values) + u"]"});
                break;
            case 1:
                anyItem().AddAttribute(pick(names), pick(values));
                break;
            case 2:
                anyItem().DeleteAttribute({});
                break;
            case 3:
                // The two pairs may come out equal, so repeats within one replacement get covered
                // too.
                anyItem().ReplaceAttributes({{pick(names), pick(values)}, {pick(names), pick(values)}});
                break;
            case 4: {
                // As a rolled-back change gives an item its texts of before.
                TItem& item = anyItem();
                const TIdentifierTextsRef before = item.Texts();
                item.AddAttribute(pick(names), pick(values));
                // Querying between the change and its undoing makes the index answer for the added
                // pair first; after ShareTexts it has to forget that pair again.
                check(round);
                item.ShareTexts(before);
                break;
            }
            case 5:
                if (Items.Count() > 2) Items.DeleteItems(TIdentifierArray{&anyItem()});
                break;
            case 6:
                // Ten empty captions put the pair at part twelve. The counter never repeats a
                // name, so this always creates an item, possibly with the number of one deleted
                // earlier.
                Create(u"[I" + IntToStr(nextName++) + u"].[].[].[].[].[].[].[].[].[].[].[" + pick(names) + u"].[" +
                       pick(values) + u"]");
                break;
            default:
                Items.DeleteDimensionAttribute({.Attributes = {pick(names)}});
        }
        check(round);
        // A failed ASSERT inside the lambda leaves only the lambda, so the loop has to stop itself
        // or later rounds would repeat the same failure.
        if (HasFatalFailure()) return;
    }
}

TEST_F(ItemListTest, ShowItemTablesWithoutTables) {
    // Built by a lambda called on the spot, so the list can be const with Tables added as a
    // thirteenth column.
    const test::TFieldList fields = [] {
        test::TFieldList f = test::ItemFields();
        f.push_back({u"Tables", TFieldKind::fkString});
        return f;
    }();
    const auto tables = [](TItemTablesOptions options) {
        return [options](TItemList& items, TDataCommand& command) { items.ShowItemTables(options, command); };
    };
    // Must run before Create: a dimension without items is an error of its own.
    EXPECT_EQ(Answer(*Run(tables({}), {}, fields)), "Error: No items.");
    Create(u"North,South");
    auto all = Run(tables({.Items = {u"South"}}), {}, fields);
    EXPECT_EQ(test::Records(*all), R"([["South","","","","","","","","","","","",""]])");
    EXPECT_EQ(Column(*Run(tables({.Tables = {.Brackets = true}}), {}, fields)), "North,South");
    // Items that occur in no table are listed by default with an empty Tables value. With Nulls
    // off they drop out, which here leaves nothing.
    EXPECT_EQ(Answer(*Run(tables({.Tables = {.Nulls = false}}), {}, fields)), "OK|Records=0");
    // Both tables are unknown; the error names the first.
    EXPECT_EQ(Answer(*Run(tables({.Tables = {.Tables = {u"[Sales],Costs"}}}), {}, fields)),
              "Error: Not found.|Table=Sales");
    EXPECT_EQ(Answer(*Run(tables({.Items = {u"West"}}), {}, fields)), "Error: Not found.|Item=West");
}

TEST_F(ItemListTest, ConversionAnswers) {
    Create(u"North");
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
    const auto convert = [](TString item, TString conversion) {
        return [item, conversion](TItemList& items, TDataCommand& command) {
            items.ShowConversionItem({.Item = item, .Conversion = conversion}, command);
        };
    };
    for (const TCase& c : cases) {
        auto command = Run(day, convert(u"2024-02-29", c.Conversion), {});
        // One expected string serves both outcomes: the converted name on success, the full error
        // text otherwise.
        EXPECT_EQ(command->Output()[0] == u"OK" ? Column(*command) : Answer(*command), c.Answer)
            << StrToUtf8(c.Conversion);
    }
    EXPECT_EQ(RunAnswer(convert(u"North", u"Day"), {}), "Error: Invalid conversion.|Conversion=Day");

    // Two dimension fields come before the item fields, which moves the item name to index 2 in
    // the checks below.
    test::TFieldList fields{{u"Dimension", TFieldKind::fkString}, {u"DimensionOriginalName", TFieldKind::fkString}};
    for (const auto& field : test::ItemFields()) fields.push_back(field);
    auto dates = Run(day, ShowConversionItems(u"2024-02-29"), {}, fields);
    EXPECT_EQ(Column(*dates),
              "Day,Week,Month,Quarter,HalfYear,Year,OffsetYear,DayOfWeek,DayOfMonth,DayOfYear,WeekOfYear,"
              "MonthOfYear,QuarterOfYear,HalfYearOfYear");
    // The names follow the order of the dimensions listed above. The day of the year is 31 + 29 =
    // 60, padded to "060".
    EXPECT_EQ(Column(*dates, 2), "2024-02-29,2024-09,2024-02,2024-1,2024-1,2024,2024-2025,4,29,060,09,02,1,1");
    auto times = Run(dimensions.SecondDimension()->Items(), ShowConversionItems(u"13:05:09"), {}, fields);
    EXPECT_EQ(Column(*times), "Second,Minute,Hour,HalfDay,SecondOfMinute,SecondOfHour,MinuteOfHour");
    // The second of the hour is 5 * 60 + 9 = 309, padded to "0309".
    EXPECT_EQ(Column(*times, 2), "13:05:09,13:05,13,2,09,0309,05");
    auto plain =
        Run(dimensions.FixedDimension(TDimensionKind::dkDayOfWeek)->Items(), ShowConversionItems(u"1"), {}, fields);
    // An item with nothing to convert to gives a success without records, unlike asking for one
    // named conversion, which fails.
    EXPECT_EQ(Answer(*plain), "OK|Records=0");
    EXPECT_EQ(Answer(*Run(ShowConversionItems(u"North"), {}, fields)), "OK|Records=0");
}

TEST_F(ItemListTest, ShowOffsetItemShiftsCalendarItems) {
    Create(u"North");
    TDimensionList& dimensions = Db.Dimensions();
    const auto offset = [](TString item, int32_t by) {
        return [item, by](TItemList& items, TDataCommand& command) {
            items.ShowOffsetItem({.Item = item, .Offset = by}, command);
        };
    };
    struct TCase {
        TDimensionKind Kind;
        TString Item;
        int32_t Offset;
        std::string Name;
    } const cases[] = {
        {TDimensionKind::dkDay, u"2024-01-31", 30, "2024-02-29"},
        {TDimensionKind::dkDay, u"2024-01-31", -31, "2023-12-31"},
        {TDimensionKind::dkDay, u"2024-01-31", 0, "2024-01-31"},
        {TDimensionKind::dkHour, u"23", 2, "01"},
        {TDimensionKind::dkDayOfWeek, u"1", 3, "1"},
    };
    for (const TCase& c : cases) {
        auto command = Run(dimensions.FixedDimension(c.Kind)->Items(), offset(c.Item, c.Offset), {});
        EXPECT_EQ(Column(*command), c.Name) << StrToUtf8(c.Item) << " " << c.Offset;
    }
    // An item of a user dimension answers with itself despite the offset, but it still has to
    // exist, even for an offset of zero.
    EXPECT_EQ(Column(*Run(offset(u"North", 3), {})), "North");
    EXPECT_EQ(RunAnswer(offset(u"South", 0), {}), "Error: Not found.|Item=South");
}

}  // namespace
}  // namespace molvex
