/*
 * Exercises the dimension list in memory: creating, editing, deleting, cleaning, listing and
 * access checks, without saving or loading. A test builds a command from input lines, passes it
 * with the list to an operation, and compares the answer as one string. Run does this for
 * operations of the common shape, and Answer turns the outcome into either the JSON records or the
 * output and statistic lines joined by bars. Numbers matter throughout: user dimensions start at
 * 1000, after the 21 fixed ones, and many expected counts are sums of the two.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "foundation/UtilDate.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "security/Role.h"
#include "security/User.h"
#include "support/FixedClock.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using test::Records;
using P = TPermission;
using TOperation = std::function<void(TDimensionList&, TDataCommand&)>;

// "Show Dimension" of one dimension.
TOperation ShowDimension(TString name) {
    // The name is captured by value because the operation runs after this function has returned.
    return [name](TDimensionList& dimensions, TDataCommand& command) {
        dimensions.ShowDimension({.Dimension = name}, command);
    };
}

// One dimension record as "Show Dimension" writes it, for a user dimension by default.
std::string DimensionRecord(const std::string& name, const std::vector<std::string>& captions = {},
                            const std::string& standardAttributes = "", int items = 0,
                            const std::string& permission = "Write", const std::vector<std::string>& texts = {}) {
    // The empty second value is the original name, which fixed dimensions alone fill in these
    // tests; "Custom" is the group. A record for a fixed dimension can therefore not be built
    // here, and those tests compare parts of the text.
    std::string record = "[\"" + name + "\",\"\",\"Custom\"";
    // Captions and texts take ten columns each, so missing ones are written as empty strings.
    // {"Area"} gives "Area" and nine empty values.
    for (size_t i = 0; i < 10; ++i) record += ",\"" + (i < captions.size() ? captions[i] : "") + "\"";
    for (size_t i = 0; i < 10; ++i) record += ",\"" + (i < texts.size() ? texts[i] : "") + "\"";
    record += ",\"" + standardAttributes + "\"," + std::to_string(items) + ",0,0,0,false,\"" + permission + "\"]";
    return record;
}

// The first value of every record: the names a listing wrote, in its order.
std::vector<std::string> FirstColumn(const std::string& records) {
    // A record starts either at the very beginning after the outer bracket or after "],", and must
    // go on with a bracket and a quote. From [["A",1],["B",2]] this takes A and B, while the
    // attribute text "[Color],[Size]" does not match, having no quote after the second bracket.
    static const std::regex first(R"((?:^\[|\],)\[\"([^\"]*)\")");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(records.begin(), records.end(), first); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

class DimensionListTest : public ::testing::Test {
protected:
    test::TModelDatabase Db{"DimensionListTest"};
    // Refers into Db and so has to be declared after it, since members are initialised in order of
    // declaration.
    TDimensionList& Dims = Db.Dimensions();

    // The records of an answer with records; otherwise the output and statistic lines joined by "|".
    std::string Run(TOperation operation, TStringList input, const test::TFieldList& fields = test::DimensionFields(),
                    TUser* user = nullptr) {
        auto command = Db.Command(std::move(input), fields, user);
        // The operation may be a lambda, a static function of the fixture or a member function
        // such as EditDimension, which std::function calls on the list passed first.
        operation(Dims, *command);
        return Answer(*command);
    }
    // "OK" and the count of new dimensions, or the error lines.
    std::string CreateDimensions(TStringList dimensions, bool edit = true) {
        THttpCommandStrings output;
        // Starts at a value that is no valid count, so a success that never set it would show up
        // as New=-1.
        int32_t created = -1;
        if (!Dims.CreateDimensions({.Dimensions = std::move(dimensions), .Edit = edit}, output, created))
            return StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false));
        // Success must leave the output empty; writing OK is left to the caller.
        EXPECT_EQ(output.Count(), 0u);
        return "OK|New=" + std::to_string(created);
    }
    // The typed operations answered as their commands answer them: the count as Records, then OK.
    template <typename TCount>
    static void Counted(TDataCommand& command, const std::optional<TCount>& count) {
        // No count means that the operation refused and has written its error lines itself, so
        // neither a count nor OK may be added.
        if (!count) return;
        command.Statistic().Value(u"Records", *count);
        command.Output().Ok();
    }
    static TOperation Clean(TString contains = {}, TString skip = {}) {
        // Both texts are copied into the lambda, which outlives the parameters. The names come
        // from the command when it runs, so one operation serves any input.
        return [contains, skip](TDimensionList& dimensions, TDataCommand& command) {
            Counted(command, dimensions.CleanDimension(
                                 {.Dimensions = command.Texts(u"Dimension"), .Contains = contains, .Skip = skip},
                                 command.Output(), command.User().get()));
        };
    }
    // Has the shape of an operation and is passed to Run by name, without a call, unlike Clean,
    // which first takes its texts.
    static void Clear(TDimensionList& dimensions, TDataCommand& command) {
        Counted(command, dimensions.ClearDimension({.Dimensions = command.Texts(u"Dimension")}, command.Output(),
                                                   command.User().get()));
    }
    static void Delete(TDimensionList& dimensions, TDataCommand& command) {
        // No user is passed on, so the tests of rights cover cleaning and clearing but not this
        // operation.
        Counted(command, dimensions.DeleteDimension({.Dimensions = command.Texts(u"Dimension")}, command.Output()));
    }
    // Records are returned when the command ended with OK and its JSON has them. In other cases
    // the output lines come first and the statistic after them, as in "OK|Records=2" or "Error:
    // Not found.|Dimension=Nope".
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
    // For names that must exist, as a reference is returned; Exists is there for names that may be
    // gone.
    TDimension& Dim(const char16_t* name) {
        auto* dimension = static_cast<TDimension*>(Dims.FindNameHashIdentifier(name));
        EXPECT_NE(dimension, nullptr) << StrToUtf8(name);
        return *dimension;
    }
    bool Exists(const char16_t* name) const { return Dims.FindNameHashIdentifier(name) != nullptr; }
    // Joins all ten captions, so nine bars appear however few are set: a single caption x reads
    // "x|||||||||".
    std::string Captions(const char16_t* name) {
        const TCaptionArray captions = Dim(name).Captions();
        return StrToUtf8(StrJoin(TStringList(captions.begin(), captions.end()), u"|", false, false, false));
    }
    void AddItems(const char16_t* dimension, std::initializer_list<const char16_t*> names) {
        TDimension& owner = Dim(dimension);
        for (const char16_t* name : names) {
            // Puts items straight into the list, with neither a command nor a check of rights in
            // between. The item is tied to its dimension on construction, and the list takes
            // ownership on insertion.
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
    // The first user dimension gets 1000, and it is found in lower case as well.
    EXPECT_EQ(Dim(u"region").Number(), 1000);
    // The record shows the standard attributes but not the attribute values, so the value is read
    // from the dimension.
    EXPECT_EQ(Dim(u"region").GetAttribute(u"Color"), u"Red");
    EXPECT_EQ(Create({u"DIMENSION=Product"}), "[" + DimensionRecord("Product") + "]");
    EXPECT_EQ(Dim(u"Product").Number(), 1001);

    // The error repeats the name as it was typed, blanks included, although the comparison with
    // Region ignored both blanks and case.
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
    // The refused commands left nothing behind, not even New, whose name was fine and whose
    // caption was not.
    EXPECT_EQ(Dims.UnfixedCount(), 2u);
}

// Entries are created or edited one by one; the first bad one ends the command and keeps the rest.
TEST_F(DimensionListTest, CreateDimensionsCreatesEditsAndStopsAtTheFirstBadEntry) {
    // The steps build on one another: the second and third find the A that the first created. An
    // entry is a name followed by captions, separated by dots, and commas separate entries within
    // one text, so the first step holds three entries.
    const struct {
        TStringList Dimensions;
        bool Edit;
        std::string Answer;
    } steps[] = {
        {{u"[A].[a1].[a2],B", u"C"}, true, "OK|New=3"},
        {{u"a.x"}, true, "OK|New=0"},
        {{u"a.y"}, false, "Error: Dimension already exists.|Dimension=A"},
        {{u"D.1.2.3.4.5.6.7.8.9.10.11"}, true, "OK|New=1"},
        {{u"E,F,[G=1],H"}, true, "Error: Char is reserved: = [ ]|Dimension=G=1"},
        {{u"I.[c]d]"}, true, "Error: Char is reserved: = [ ]|Caption=c]d"},
        {{u"J,.x"}, true, "Error: Empty Dimension."},
        {{u"K.[a\tb]", u"  "}, true, "OK|New=1"},
    };
    for (const auto& step : steps)
        EXPECT_EQ(CreateDimensions(step.Dimensions, step.Edit), step.Answer) << StrToUtf8(step.Dimensions[0]);

    // Editing through an entry replaces all captions: A had a1 and a2, and "a.x" leaves x alone.
    EXPECT_EQ(Captions(u"A"), "x|||||||||");
    // Eleven captions were given; the one beyond the tenth is dropped without an error.
    EXPECT_EQ(Captions(u"D"), "1|2|3|4|5|6|7|8|9|10");
    // The tab inside the brackets is removed, and the blank entry after K was passed over.
    EXPECT_EQ(Captions(u"K"), "ab|||||||||");
    EXPECT_TRUE(Exists(u"E") && Exists(u"F") && Exists(u"J"));
    EXPECT_FALSE(Exists(u"H") || Exists(u"I"));
    // A, B, C, D, E, F, J and K.
    EXPECT_EQ(Dims.UnfixedCount(), 8u);
}

TEST_F(DimensionListTest, EditDimensionRenamesAndKeepsWhatItIsNotGiven) {
    Create({u"DIMENSION=Region", u"CAPTION1=Area", u"ATTRIBUTE=[Color].[Red]", u"STANDARDATTRIBUTE=Color"});
    Create({u"DIMENSION=Product"});
    // Caption 1 and the standard attribute are not in the input and keep their values, while the
    // name and caption 2 change.
    EXPECT_EQ(Run(&TDimensionList::EditDimension, {u"DIMENSION=region", u"NAME=Territory", u"CAPTION2=Two"}),
              "[" + DimensionRecord("Territory", {"Area", "Two"}, "[Color]") + "]");
    // A rename keeps the number.
    EXPECT_EQ(Dim(u"Territory").Number(), 1000);
    EXPECT_FALSE(Exists(u"Region"));
    EXPECT_EQ(Dim(u"Territory").GetAttribute(u"Color"), u"Red");
    // A list that is given replaces the old one: Size takes the place of Color and does not join
    // it.
    EXPECT_EQ(Run(&TDimensionList::EditDimension, {u"DIMENSION=Territory", u"STANDARDATTRIBUTE=Size"}),
              "[" + DimensionRecord("Territory", {"Area", "Two"}, "[Size]") + "]");
    // The clash with Product is found regardless of case, and the message shows the name as given.
    EXPECT_EQ(Run(&TDimensionList::EditDimension, {u"DIMENSION=Territory", u"NAME=product"}),
              "Error: Already exists.|Dimension=product");
    EXPECT_EQ(Run(&TDimensionList::EditDimension, {u"DIMENSION=Nope"}), "Error: Not found.|Dimension=Nope");
}

TEST_F(DimensionListTest, DeleteDimensionTakesSeveralNamesAndCommasInBrackets) {
    // Creation takes the whole text as one name, so "A,B" becomes a single dimension. It gets
    // number 1000, the others 1001 to 1003.
    for (const char16_t* name : {u"A,B", u"A", u"B", u"C"}) Create({u"DIMENSION=" + TString(name)});
    // Without the brackets this would name A and B. With them it names the first dimension, which
    // frees number 1000.
    EXPECT_EQ(Run(Delete, {u"DIMENSION=[A,B]"}, {}), "OK|Records=1");
    EXPECT_TRUE(Exists(u"A") && Exists(u"B"));
    // All names are looked up before anything is deleted, so the unknown second name saves B as
    // well.
    EXPECT_EQ(Run(Delete, {u"DIMENSION=B,Nope"}, {}), "Error: Not found.|Dimension=Nope");
    EXPECT_TRUE(Exists(u"B"));
    // The name c repeats C and counts once, and the blank text names nothing, which leaves two
    // deletions.
    EXPECT_EQ(Run(Delete, {u"DIMENSION=C,a", u"DIMENSION=c", u"DIMENSION= "}, {}), "OK|Records=2");
    EXPECT_EQ(Dims.UnfixedCount(), 1u);
    // The freed number is the next one given.
    Create({u"DIMENSION=New"});
    EXPECT_EQ(Dim(u"New").Number(), 1000);
}

TEST_F(DimensionListTest, ShowDimensionsFiltersSortsAndLimits) {
    using Names = std::vector<std::string>;
    using G = TDimensionGroupFilter;
    const auto listed = [&](TStringList input, G group = G::gfAll) {
        auto command = Db.Command(std::move(input), test::DimensionFields());
        Dims.ShowDimensions({.Group = group}, *command);
        const Names names = FirstColumn(Records(*command));
        // Ties the statistic to the records really written, in every case below that goes through
        // this lambda.
        EXPECT_EQ(command->Statistic().ValueByName(u"Records"), IntToStr(names.size()));
        return names;
    };
    EXPECT_EQ(listed({}, G::gfCustom), Names());
    // Created out of name order on purpose: numbers run b, a, c, so sorting by name and sorting by
    // number give different results.
    Create({u"DIMENSION=b", u"CAPTION1=Beta"});
    Create({u"DIMENSION=a"});
    Create({u"DIMENSION=c", u"CAPTION10=beta too"});
    // The limit applies after sorting, so descending order with a limit of 2 gives c and b. Both 0
    // and a text that is no number mean no limit. BETA matches caption 1 of b and caption 10 of c,
    // and the limit of 1 keeps b.
    const struct {
        TStringList Input;
        G Group;
        Names Listed;
    } cases[] = {
        {{}, G::gfCustom, {"a", "b", "c"}},
        {{u"SORT=DIMENSION.DESC", u"MAXRECORDS=2"}, G::gfCustom, {"c", "b"}},
        {{u"SORT=NUMBER", u"MAXRECORDS=0"}, G::gfCustom, {"b", "a", "c"}},
        {{u"MAXRECORDS=x"}, G::gfCustom, {"a", "b", "c"}},
        {{u"FIND=BETA", u"MAXRECORDS=1"}, G::gfAll, {"b"}},
        {{u"FIND=%OF%"}, G::gfTime, {"MinuteOfHour", "SecondOfHour", "SecondOfMinute"}},
    };
    for (const auto& c : cases) EXPECT_EQ(listed(c.Input, c.Group), c.Listed) << c.Listed.size();
    // 14 date and 7 time dimensions make 21 fixed ones; the three created above bring the total to
    // 24.
    const struct {
        G Group;
        size_t Count;
    } groups[] = {{G::gfAll, 24}, {G::gfDate, 14}, {G::gfTime, 7}, {G::gfDateTime, 21}};
    for (const auto& g : groups) EXPECT_EQ(listed({}, g.Group).size(), g.Count) << g.Count;
    const auto all = [](TDimensionList& dimensions, TDataCommand& command) { dimensions.ShowDimensions({}, command); };
    // Compares the first 21 characters, which are the message and the bar after it. What follows
    // is left open.
    EXPECT_EQ(Run(all, {u"SORT=WEIGHT"}).substr(0, 21), "Error: Invalid sort.|");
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
    // Ann has Read by her role and Write by her own entry on A, and her role's Read alone on B.
    // Bob has no role and no entry, and Boss is an administrator.
    Dim(u"A").RolePermissions()->SetPermission({&reader}, P::pmRead);
    Dim(u"A").UserPermissions()->SetPermission({&ann}, P::pmWrite);
    Dim(u"B").RolePermissions()->SetPermission({&reader}, P::pmRead);

    const auto show = [&](TUser& user, const char16_t* name) {
        return Run(ShowDimension(name), {}, test::DimensionFields(), &user);
    };
    EXPECT_EQ(show(ann, u"A"), "[" + DimensionRecord("A", {}, "", 2, "Write") + "]");
    EXPECT_EQ(show(ann, u"B"), "[" + DimensionRecord("B", {}, "", 1, "Read") + "]");
    EXPECT_EQ(show(admin, u"B"), "[" + DimensionRecord("B", {}, "", 1, "Write") + "]");
    // Showing a single dimension needs the right to read it, whereas the listing further down
    // includes it and reports None.
    EXPECT_EQ(show(bob, u"A"), "Error: No read permission.|Dimension=A");
    // The listing shows every dimension, with the user's right on it.
    const auto custom = [](TDimensionList& dimensions, TDataCommand& command) {
        dimensions.ShowDimensions({.Group = TDimensionGroupFilter::gfCustom}, command);
    };
    EXPECT_EQ(Run(custom, {}, test::DimensionFields(), &bob),
              "[" + DimensionRecord("A", {}, "", 2, "None") + "," + DimensionRecord("B", {}, "", 1, "None") + "]");

    // B is checked after A was found writable, and nothing is cleared.
    EXPECT_EQ(Run(Clear, {u"DIMENSION=B,A"}, {}, &ann), "Error: No write permission.|Dimension=B");
    EXPECT_EQ(Run(Clean(), {u"DIMENSION=A"}, {}, &bob), "Error: No write permission.|Dimension=A");
    // Two items in A and one in B: neither refused command removed any.
    EXPECT_EQ(Dim(u"A").Items().Count() + Dim(u"B").Items().Count(), 3u);
    EXPECT_EQ(Run(Clear, {u"DIMENSION=A"}, {}, &ann), "OK|Records=2");
    EXPECT_EQ(Dim(u"A").Items().Count(), 0u);
}

TEST_F(DimensionListTest, CleanDeletesTheItemsTheTextsSelectAndClearDeletesAll) {
    Create({u"DIMENSION=Fruit"});
    Create({u"DIMENSION=Tree"});
    AddItems(u"Fruit", {u"Apple", u"Banana", u"Cherry", u"apricot"});
    AddItems(u"Tree", {u"Oak", u"Ash", u"Elm"});
    // Both texts ignore case.
    EXPECT_EQ(Run(Clean(u"A", u"N"), {u"DIMENSION=Fruit", u"DIMENSION=Tree"}, {}), "OK|Records=4");
    // Items containing "a" go unless they also contain "n". Apple and apricot are deleted, Banana
    // is kept for its n, and Cherry has no a. In Tree, Oak and Ash go and Elm stays, which makes
    // the 4 records.
    EXPECT_EQ(Dim(u"Fruit").Items().Count(), 2u);
    EXPECT_NE(Dim(u"Fruit").Items().FindItem(u"Banana"), nullptr);
    EXPECT_NE(Dim(u"Fruit").Items().FindItem(u"Cherry"), nullptr);
    EXPECT_EQ(Dim(u"Tree").Items().Count(), 1u);
    EXPECT_NE(Dim(u"Tree").Items().FindItem(u"Elm"), nullptr);
    // Without texts, and with no table holding an item, every item goes.
    EXPECT_EQ(Run(Clean(), {u"DIMENSION=Tree"}, {}), "OK|Records=1");
    // Both records come from Fruit, which still held Banana and Cherry. Tree is already empty and
    // adds nothing, without being an error.
    EXPECT_EQ(Run(Clear, {u"DIMENSION=Fruit,Tree"}, {}), "OK|Records=2");
    EXPECT_EQ(Dim(u"Fruit").Items().Count(), 0u);
    EXPECT_EQ(Run(Clear, {u"DIMENSION=Fruit,Nope"}, {}), "Error: Not found.|Dimension=Nope");
}

TEST_F(DimensionListTest, ShowDimensionTablesWithoutTables) {
    Create({u"DIMENSION=A", u"CAPTION1=Alpha"});
    Create({u"DIMENSION=B"});
    test::TFieldList fields{{u"Dimension", TFieldKind::fkString}};
    // The columns are the name, ten captions and the tables, which stay empty here because the
    // database has no table.
    for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
    fields.push_back({u"Tables", TFieldKind::fkString});
    // Asking for "B,A" still lists A first, as the order follows the numbers. With Nulls off,
    // dimensions without tables are left out, which leaves none. Giving only a blank name is an
    // error, unlike giving no names at all. A blank table name is passed over, and the first
    // unknown table, Sales, ends the command.
    const struct {
        TDimensionTablesOptions Options;
        std::string Answer;
    } cases[] = {
        {{.Dimensions = TStringList{u"B,A"}},
         R"([["A","Alpha","","","","","","","","","",""],["B","","","","","","","","","","",""]])"},
        {{.Dimensions = TStringList{u"b"}, .Tables = {.Brackets = true}},
         R"([["B","","","","","","","","","","",""]])"},
        {{.Tables = {.Nulls = false}}, "[]"},
        {{.Dimensions = TStringList{u" "}}, "Error: No dimensions."},
        {{.Tables = {.Tables = {u" ", u"[Sales],Costs"}}}, "Error: Not found.|Table=Sales"},
        {{.Dimensions = TStringList{u"Nope"}}, "Error: Not found.|Dimension=Nope"},
    };
    for (const auto& c : cases) {
        const auto show = [&](TDimensionList& dimensions, TDataCommand& command) {
            dimensions.ShowDimensionTables(c.Options, command);
        };
        EXPECT_EQ(Run(show, {}, fields), c.Answer);
    }
    // Without DIMENSION every dimension is listed, in number order.
    auto all = Db.Command({}, fields);
    Dims.ShowDimensionTables({}, *all);
    // The 21 fixed dimensions and the two created here.
    EXPECT_EQ(all->Statistic().ValueByName(u"Records"), u"23");
    // Day has number 100, below the 1000 at which user dimensions start.
    EXPECT_EQ(FirstColumn(Records(*all)).front(), "Day");
}

// What the list decides before a dimension's own list sees a command on one dimension: the
// dimension first, then whether it may change, then the right, then whether conversions start there.
TEST_F(DimensionListTest, CommandDimensionChecksTheDimensionAndTheAccess) {
    using A = TDimensionAccess;
    Create({u"DIMENSION=A"});
    TUser& bob = Db.AddUser(u"Bob");
    // An expected answer is either a bare name, when the dimension is handed over, or the error
    // lines. Bob has no rights at all, so a case with him shows which check comes first: Week is
    // refused as fixed and not for want of a right, and a conversion on A for want of a right and
    // not as invalid.
    const struct {
        A Access;
        const char16_t* Name;
        TUser* User;
        std::string Answer;
    } cases[] = {
        {A::daChange, u"Nope", nullptr, "Error: Not found.|Dimension=Nope"},
        {A::daRead, u" a ", nullptr, "A"},
        {A::daRead, u"A", &bob, "Error: No read permission.|Dimension=A"},
        {A::daWrite, u"A", &bob, "Error: No write permission.|Dimension=A"},
        {A::daChange, u"A", &bob, "Error: No write permission.|Dimension=A"},
        {A::daChange, u"A", nullptr, "A"},
        // The items of a fixed dimension may be edited, never created or deleted, whoever asks.
        {A::daWrite, u"Day", nullptr, "Day"},
        {A::daChange, u"day", nullptr, "Error: Fixed.|Dimension=Day"},
        {A::daChange, u"Week", &bob, "Error: Fixed.|Dimension=Week"},
        // Only main calendar dimensions convert, and only for users who may read them.
        {A::daConversion, u"Day", nullptr, "Day"},
        {A::daConversion, u"Second", nullptr, "Second"},
        {A::daConversion, u"DayOfWeek", nullptr, "Error: Invalid conversion.|Dimension=DayOfWeek"},
        {A::daConversion, u"A", nullptr, "Error: Invalid conversion.|Dimension=A"},
        {A::daConversion, u"A", &bob, "Error: No read permission.|Dimension=A"},
    };
    for (const auto& c : cases) {
        auto command = Db.Command({u"DIMENSION=" + TString(c.Name)}, {}, c.User);
        const TDimension* dimension = Dims.CommandDimension(*command, c.Access);
        // A returned dimension is compared by its stored name, so " a " must give "A". On null the
        // command already holds the error.
        EXPECT_EQ(dimension ? StrToUtf8(dimension->Name()) : Answer(*command), c.Answer) << StrToUtf8(c.Name);
        if (dimension) {
            // Success leaves the output untouched, so that the operation that follows can write
            // its own answer.
            EXPECT_EQ(command->Output().Count(), 0u);
        }
    }
}

// The fixed dimensions are shown, edited and renamed like others, but their items are neither
// created nor deleted, and they are never cleaned, cleared or deleted.
TEST_F(DimensionListTest, FixedDimensionsKeepTheirItems) {
    const std::string day = Run(ShowDimension(u"day"), {});
    // Name, original name and group open the record. Name and original name are the same until a
    // rename.
    EXPECT_EQ(day.rfind(R"([["Day","Day","Date",)", 0), 0u) << day;
    // The end of the record carries the item count, the mark for a fixed dimension and the right.
    EXPECT_NE(day.find(R"(,"",40542,0,0,0,true,"Write"]])"), std::string::npos) << day;

    Create({u"DIMENSION=A"});
    AddItems(u"A", {u"a1"});
    // A stands first in each input and could be changed. That it keeps its item below shows that
    // all names are checked before the first change.
    const struct {
        TOperation Operation;
        TStringList Input;
        std::string Answer;
    } refused[] = {
        {Clean(), {u"DIMENSION=A,Day"}, "Error: Fixed.|Dimension=Day"},
        {Clear, {u"DIMENSION=A", u"DIMENSION=hour"}, "Error: Fixed.|Dimension=Hour"},
        {Delete, {u"DIMENSION=A,Month"}, "Error: Fixed.|Dimension=Month"},
    };
    for (const auto& c : refused) EXPECT_EQ(Run(c.Operation, c.Input, {}), c.Answer);
    EXPECT_EQ(Dim(u"A").Items().Count(), 1u);
    // 21 fixed dimensions and A.
    EXPECT_EQ(Dims.Count(), 22u);

    const std::string renamed = Run(&TDimensionList::EditDimension, {u"DIMENSION=Day", u"NAME=Tag", u"CAPTION1=Days"});
    // After the rename the second value still reads Day, which is how a fixed dimension stays
    // recognisable.
    EXPECT_EQ(renamed.rfind(R"([["Tag","Day","Date","Days",)", 0), 0u) << renamed;
    // The day dimension is the same object under its new name, with its number 100 unchanged.
    EXPECT_EQ(Dims.DayDimension(), &Dim(u"tag"));
    EXPECT_EQ(Dims.DayDimension()->Number(), 100);
    EXPECT_FALSE(Exists(u"Day"));
    // Naming an existing fixed dimension edits it: Week gets a caption, and the count of new
    // dimensions stays 0.
    EXPECT_EQ(CreateDimensions({u"Week.Weeks"}), "OK|New=0");
    EXPECT_EQ(Captions(u"Week"), "Weeks|||||||||");
}

// Today is 2024-02-29, a Thursday.
TEST_F(DimensionListTest, ShowCurrentItemFindsTodayInTheDateDimensions) {
    // Half a day is added to the date, so the clock stands at noon, and finding the item has to
    // ignore the time of day.
    TFixedClockScope clock(EncodeDate(2024, 2, 29) + 0.5);
    test::TFieldList fields = test::ItemFields();
    // Drops the last item column, which leaves the name and ten captions that the record below
    // spells out.
    fields.pop_back();
    const auto record = [](const std::string& name, const std::string& caption1, const std::string& caption2 = "") {
        return "[[\"" + name + "\",\"" + caption1 + "\",\"" + caption2 + "\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]]";
    };
    const auto current = [&](const char16_t* name, int32_t offset = 0) {
        auto command = Db.Command({}, fields);
        Dim(name).Items().ShowCurrentItem({.Offset = offset}, *command);
        return Answer(*command);
    };
    // Day plus 1 steps over the end of February in a leap year. The offset does not move
    // DayOfWeek, which answers Thursday even with 2, and Hour, a time dimension, gives an empty
    // answer.
    const struct {
        const char16_t* Dimension;
        int32_t Offset;
        std::string Answer;
    } cases[] = {
        {u"Day", 0, record("2024-02-29", "Thu", "2/29/2024")},
        {u"Day", 1, record("2024-03-01", "Fri", "3/1/2024")},
        {u"Month", 0, record("2024-02", "Feb")},
        {u"Month", -1, record("2024-01", "Jan")},
        {u"DayOfWeek", 2, record("4", "Thu")},
        {u"Hour", 0, "[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(current(c.Dimension, c.Offset), c.Answer) << StrToUtf8(c.Dimension);
    // A dimension that is no date dimension has no current item: an empty answer.
    Create({u"DIMENSION=A"});
    EXPECT_EQ(current(u"A", 2), "[]");

    // A day beyond the calendar has no item.
    TFixedClockScope later(EncodeDate(2101, 1, 1));
    EXPECT_EQ(current(u"Day"), "[]");
}

TEST_F(DimensionListTest, CheckDimensionFindsTheNamedDimension) {
    Create({u"DIMENSION=A"});
    TDimension* found = nullptr;
    THttpCommandStrings output;
    // Blanks and case are ignored here too, so " a " finds A.
    EXPECT_TRUE(Dims.CheckDimension(output, u" a ", found));
    EXPECT_EQ(found, &Dim(u"A"));
    EXPECT_FALSE(Dims.CheckDimension(output, u"Nope", found));
    // The same output served both calls, so exactly two lines also prove that the successful call
    // wrote nothing. The message is worded differently from the "Not found." that commands answer.
    EXPECT_EQ(output.Lines(), (TStringList{u"Error: Dimension not found.", u"Dimension=Nope"}));
}

}  // namespace
}  // namespace molvex
