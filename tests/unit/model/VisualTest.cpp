/*
 * Checks how a visual is parsed from command lines, linked, run over records, saved and loaded.
 * Lines such as GROUP= and ITEM= build groups of linked items, and a run writes each group's
 * result into one field or variable, in group order. Most tests take the same path: a field table
 * is handed to a visual, lines are parsed, a view of one record is run, and the record's own
 * vectors are inspected. The field table is passed by pointer and so has to outlive the visual.
 * The last two tests skip parsing and drive the compiler and its program directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "command/CommandHost.h"
#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/Lock.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/VisualReference.h"
#include "model/visual/VisualRegistry.h"
#include "support/MemoryFile.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

// The fields of a small table: one dimension, five Doubles (the last named like a variable) and
// two Strings.
class TTestFields : public TVisualReference {
public:
    // A field is known by its list and its position there, and TTestRecord stores values in the
    // same order: Price is Double 1 and Total is Double 3, which is why the tests read Doubles[3]
    // after a group on Total.
    TStringList Dimensions = {u"Product"};
    TStringList Doubles = {u"Amount", u"Price", u"Quantity", u"Total", u"Var3"};
    TStringList Strings = {u"Note", u"Code"};

    // Searches dimensions, then Doubles, then Strings, and stops at the first name StrSame
    // accepts, so a name held by two lists would resolve to the earlier one. The pairs hold
    // pointers to the lists, which avoids copying them on each lookup.
    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override {
        for (const auto& [list, found] :
             {std::pair{&Dimensions, TVisualKind::vkDimension}, std::pair{&Doubles, TVisualKind::vkDouble},
              std::pair{&Strings, TVisualKind::vkString}}) {
            for (size_t i = 0; i < list->size(); ++i) {
                if (!StrSame((*list)[i], name)) continue;
                kind = found;
                index = static_cast<int32_t>(i);
                return true;
            }
        }
        // On a miss kind and index keep what the caller put in them, so callers have to go by the
        // result. A name like Var1 ends here, and the visual then resolves it as a variable.
        return false;
    }
    // The reverse of FindField. A kind without a list here, such as a variable, gives an empty
    // name, as does an index that is negative or not below the list's size: Double 5 is already
    // outside the five names.
    TString FieldName(TVisualKind kind, int32_t index) const override {
        const TStringList* list = kind == TVisualKind::vkDimension ? &Dimensions
                                  : kind == TVisualKind::vkDouble  ? &Doubles
                                  : kind == TVisualKind::vkString  ? &Strings
                                                                   : nullptr;
        if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return TString();
        return (*list)[static_cast<size_t>(index)];
    }
    // The slash appears only when a format is given, so a test can see whether one arrived: level
    // 0 with item 7 gives "Product#7", and with the format Caption1 "Product#7/Caption1". The
    // level is used as an index unchecked; with one dimension it has to be 0.
    TString ItemText(int32_t level, int32_t item, TStringView format) const override {
        return Dimensions[static_cast<size_t>(level)] + u"#" + IntToStr(item) + (format.empty() ? u"" : u"/") +
               TString(format);
    }
};

// One record of that table.
struct TTestRecord {
    // One item number per dimension. 7 is what shows up as "Product#7" in the expected texts.
    std::vector<int32_t> Items = {7};
    // Amount 4, Price 10, Quantity 3, Total 0 and Var3 0. The first three differ from each other,
    // so reading the wrong field changes the result.
    std::vector<double> Doubles = {4, 10, 3, 0, 0};
    std::vector<TString> Strings = {u"", u""};

    // The view works on this record's vectors rather than on copies: what a run stores is read
    // back from Doubles and Strings. It must not outlive the record, and the tests take a new view
    // for each run.
    TVisualRecord View() { return TVisualRecord{Items, Doubles, Strings}; }
};

// Converted so that expectations can be written as plain string literals and a failed comparison
// prints readable text.
std::vector<std::string> Utf8(const TStringList& lines) {
    std::vector<std::string> out;
    for (const TString& line : lines) out.push_back(StrToUtf8(line));
    return out;
}

// Puts the command's own line in front, so the first line passed in lands at index 1 of the
// result.
TStringList Lines(const std::vector<std::string>& lines) {
    TStringList out = {u"Set Table Visual"};
    for (const std::string& line : lines) out.push_back(Str(line));
    return out;
}

// "OK", or the error and its value lines.
std::vector<std::string> Parse(TVisual& visual, const std::vector<std::string>& lines, bool addPosition = true) {
    // Parsing may rewrite its input, since group texts are expanded in place. The list is built
    // here for each call, so the caller's lines stay as they were.
    TStringList input = Lines(lines);
    THttpCommandStrings output;
    // After a failure the whole output is returned, so a comparison also catches an extra or
    // missing value line.
    if (!visual.Parse(input, output, addPosition)) return Utf8(output.Lines());
    return {"OK"};
}

// Flattens the name and value pairs into "Name=Value" strings. The count check is an EXPECT
// because a fatal assertion cannot be used in a function that returns a value.
std::vector<std::string> Shown(const TVisual& visual) {
    TVisualPairs pairs;
    const int32_t count = visual.ShowVisual(pairs);
    EXPECT_EQ(count, static_cast<int32_t>(pairs.size()));
    std::vector<std::string> out;
    for (const auto& [name, value] : pairs) out.push_back(StrToUtf8(name) + "=" + StrToUtf8(value));
    return out;
}

// Computes 2 + 3 into Amount. The third item is called C while the Add asks for c, so linking has
// to ignore case. The result 5 differs from the record's initial 4, which lets the budget test
// tell a computed row from an untouched one.
const std::vector<std::string> kAddTwoNumbers = {"GROUP=Amount", "ITEM=Add",    "ITEMID=a",   "ITEMINPUT=b",
                                                 "ITEMINPUT=c",  "ITEM=Number", "ITEMID=b",   "ITEMINPUT=2",
                                                 "ITEM=Number",  "ITEMID=C",    "ITEMINPUT=3"};

TEST(VisualTest, LinesBuildLinkAndRun) {
    TTestFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    ASSERT_EQ(Parse(visual, kAddTwoNumbers), std::vector<std::string>{"OK"});
    ASSERT_EQ(visual.GroupCount(), 1);
    // The ids link ignoring case; the one item nothing feeds is the run item.
    EXPECT_EQ(visual.Group(0).RunItem(), &visual.Group(0).Item(0));
    EXPECT_TRUE(visual.Group(0).Item(1).Linked() && visual.Group(0).Item(2).Linked());
    // The kept text is the visual's own lines in the spelling they came in, without the command
    // line that Lines puts first.
    EXPECT_EQ(Utf8(visual.Text()), kAddTwoNumbers);

    TTestRecord record;
    visual.Run(record.View(), false);
    // The whole vector is compared, so a write to a field other than Amount would fail too.
    EXPECT_EQ(record.Doubles, (std::vector<double>{5, 10, 3, 0, 0}));
}

TEST(VisualTest, FailingLines) {
    // The link errors depend on how often an item is fed onward. Two items that both take b give
    // "always linked", two items nobody takes give "Too many results", and an item feeding itself
    // leaves none, so "No result". Ids are compared without case and outer blanks, yet the error
    // repeats the id as written: " A " clashes with "a" and is reported as " A ". A new GROUP also
    // ends the active item, so ITEMCOLOR directly after it fails.
    const struct {
        std::vector<std::string> Lines;
        std::vector<std::string> Output;
    } cases[] = {
        {{"GROUP=Amount", "ITEM=Add", "ITEMID=a", "ITEMINPUT=b", "ITEM=Add", "ITEMID=d", "ITEMINPUT=b", "ITEM=Number",
          "ITEMID=b", "ITEMINPUT=1"},
         {"Error: Item always linked.", "Item=b"}},
        {{"GROUP=Amount", "ITEM=Number", "ITEMID=a", "ITEMINPUT=1", "ITEM=Number", "ITEMID=b", "ITEMINPUT=2"},
         {"Error: Too many results."}},
        {{"GROUP=Amount", "ITEM=Add", "ITEMID=a", "ITEMINPUT=a"}, {"Error: No result."}},
        {{"GROUP=Amount", "ITEM=IfThen"}, {"Error: Invalid visual command.", "Command=IfThen"}},
        {{"GROUP=Amount", "ITEM=Foo Bar"}, {"Error: Invalid visual command.", "Command=Foo Bar"}},
        {{"GROUP=Nothing", "ITEM=Number", "ITEMINPUT=1"}, {"Error: Field not found.", "Field=Nothing"}},
        {{"GROUP=Amount", "ITEM=Field", "ITEMINPUT=Nothing"}, {"Error: Field not found.", "Field=Nothing"}},
        {{"ITEM=Number"}, {"Error: No active group."}},
        {{"GROUPINFOS=x"}, {"Error: No active group."}},
        {{"GROUP=Amount", "ITEMID=a"}, {"Error: No active item."}},
        {{"GROUP=Amount", "ITEM=Number", "ITEMINPUT=1", "GROUP=Total", "ITEMCOLOR=Red"}, {"Error: No active item."}},
        {{"GROUP=Amount", "ITEM=Number", "ITEMID="}, {"Error: Visual item id is empty."}},
        {{"GROUP=Amount", "ITEM=Add", "ITEMID=a", "ITEM=Number", "ITEMID=A"},
         {"Error: Visual item id already exists.", "Id=A"}},
        {{"GROUP=Amount", "ITEM=Add", "ITEMID=a", "ITEM=Number", "ITEMID= A "},
         {"Error: Visual item id already exists.", "Id= A "}},
        // An id set again no longer links under the old one.
        {{"GROUP=Amount", "ITEM=Number", "ITEMID=a", "ITEMID=b", "ITEMINPUT=1", "ITEM=Abs", "ITEMID=c", "ITEMINPUT=a"},
         {"Error: Invalid name.", "Item=a"}},
        {{"GROUP=Amount"}, {"Error: Visual group is empty."}},
        {{"GROUP=Amount", "ITEM=Number", "ITEMINPUT=1", "GROUP=Total"}, {"Error: Visual group is empty."}},
        {{"GROUP=Amount", "ITEM=Add", "ITEMID=a", "ITEMINPUT=zz"}, {"Error: Invalid name.", "Item=zz"}},
        {{"GROUP=Amount", "ITEM=Addition", "ITEMID=a", "ITEMINPUT=", "ITEMINPUT=", "ITEMINPUT="},
         {"Error: Too many item inputs.", "Name=Addition", "Id=a"}},
        {{"GROUP=Amount", "ITEM=Number", "ITEMID=n", "ITEMINPUT=1", "ITEMINPUT=2"},
         {"Error: Too many item inputs.", "Name=Number", "Id=n"}},
        {{"GROUP=Amount", "ITEM=Field", "ITEMID=f", "ITEMINPUT=Price", "ITEMINPUT=", "ITEMINPUT=x"},
         {"Error: Too many item inputs.", "Name=Field", "Id=f"}},
        {{"GROUP=Amount", "ITEM=Number", "ITEMINPUT=12,5"}, {"Error: Invalid number.", "Number=12,5"}},
        {{"GROUP=Amount", "ITEM=Number", "ITEMINPUT=abc"}, {"Error: Invalid number.", "Number=abc"}},
        {{"GROUP=Amount", "GROUPTEXT=Add(1"}, {"Error: Invalid brackets.", "GroupText=Add(1"}},
        {{"GROUP=Amount", "GROUPTEXT=Add(1))"}, {"Error: Invalid brackets.", "GroupText=Add(1))"}},
        {{"GROUP=Amount", "GROUPTEXT=Foo(1)"}, {"Error: Function 'Foo' is invalid.", "GroupText=Foo(1)"}},
        {{"GROUP=Amount", "GROUPTEXT=5"}, {"Error: Function not at start.", "GroupText=5"}},
        // Two outermost functions are two results.
        {{"GROUP=Amount", "GROUPTEXT=Number(1) Number(2)"}, {"Error: Too many results."}},
    };
    // A new visual for each case keeps one failed parse from influencing the next. The last line
    // serves as the label, so a case needs at least one line.
    for (const auto& c : cases) {
        TTestFields fields;
        TVisual visual(TVisualSource::vsTable, &fields);
        EXPECT_EQ(Parse(visual, c.Lines), c.Output) << c.Lines.back();
    }
}

// Shows that the same lines are accepted with a VISUAL prefix, and that lines belonging to the
// rest of a request, here TABLE and SORT, are passed over without an error.
TEST(VisualTest, LinesOfOtherNamesAndThePrefix) {
    TTestFields fields;
    TVisual visual(TVisualSource::vsSelect, &fields);
    ASSERT_EQ(
        Parse(visual, {"TABLE=Sales", "VISUALGROUP=Total", "VISUALITEM=Number", "VISUALITEMINPUT=2.5", "SORT=Total"}),
        std::vector<std::string>{"OK"});
    // TABLE and SORT are absent, while the visual's lines keep the prefix they were given with.
    EXPECT_EQ(Utf8(visual.Text()),
              (std::vector<std::string>{"VISUALGROUP=Total", "VISUALITEM=Number", "VISUALITEMINPUT=2.5"}));
    TTestRecord record;
    visual.Run(record.View(), false);
    EXPECT_EQ(record.Doubles[3], 2.5);

    // No group line: nothing to compute, and no error.
    TVisual empty(TVisualSource::vsTable, &fields);
    EXPECT_EQ(Parse(empty, {"TABLE=Sales"}), std::vector<std::string>{"OK"});
    EXPECT_EQ(empty.GroupCount(), 0);
}

TEST(VisualTest, GroupTextShowsItsItemsLaidOut) {
    TTestFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    // The input is built here instead of through the Parse helper, because the test has to look at
    // the list after parsing has rewritten it.
    TStringList input = Lines({"GROUP=Amount", "GROUPTEXT=Add(1, 2)"});
    THttpCommandStrings output;
    ASSERT_TRUE(visual.Parse(input, output, true)) << StrToUtf8(output.Lines().front());
    // The group text is replaced in the input by the lines it stands for: five for each Number, six
    // for the Add.
    ASSERT_EQ(input.size(), 2u + 5 + 5 + 6);
    EXPECT_EQ(StrToUtf8(input[2]), "ITEM=Number");
    EXPECT_EQ(StrToUtf8(input[12]), "ITEM=Add");
    const TVisualGroup& group = visual.Group(0);
    ASSERT_EQ(group.ItemCount(), 3);
    // Ids for a group text are generated, so they are read from the items rather than expected as
    // fixed strings. The items are stored with the last input first: item 0 is the Number 2, item
    // 1 the Number 1 and item 2 the Add.
    const std::string first = StrToUtf8(group.Item(1).Id()), second = StrToUtf8(group.Item(0).Id());
    const std::string add = StrToUtf8(group.Item(2).Id());
    // Inputs lie side by side above the item they feed: the two Numbers share Y 24 with X 24 and
    // 168, and the Add sits at Y 96 under the first. The keyword Add is shown under its full name,
    // Addition.
    EXPECT_EQ(Shown(visual), (std::vector<std::string>{"Group=Amount",      "GroupInfos=",        "Item=Number",
                                                       "ItemId=" + second,  "ItemInput=2",        "ItemColor=Default",
                                                       "ItemX=168",         "ItemY=24",           "Item=Number",
                                                       "ItemId=" + first,   "ItemInput=1",        "ItemColor=Default",
                                                       "ItemX=24",          "ItemY=24",           "Item=Addition",
                                                       "ItemId=" + add,     "ItemInput=" + first, "ItemInput=" + second,
                                                       "ItemColor=Default", "ItemX=24",           "ItemY=96"}));
    TTestRecord record;
    visual.Run(record.View(), false);
    EXPECT_EQ(record.Doubles[0], 3);
}

// What a group computes into its output field, from a record with Amount 4, Price 10, Quantity 3,
// Note "12.5" and Code "abc".
TEST(VisualTest, ValuesIntoTheOutputField) {
    // A text that is no number counts as 0: "abc" adds nothing, and Text(1,5) has two inputs
    // joined by a line break, so it is not 1.5 and also gives 0. Text keeps an empty line in the
    // middle but drops a blank one at the end. An unset variable such as Var7 gives 0 in a Double
    // and an empty text in a String, replacing the 12.5 that Note held.
    const struct {
        std::string Group;
        std::string Text;
        std::string Expected;  // the field's value afterwards
    } cases[] = {
        {"Total", "Add(Field(Price), Field(Quantity))", "13"},
        {"Total", "Add(Field(\"Amount\"), 1)", "5"},
        {"Total", "Add(Field(Amount), 1)", "5"},
        {"Total", "Text(12.5)", "12.5"},
        {"Total", "Text(abc)", "0"},
        {"Total", "Field(Note)", "12.5"},
        {"Total", "Add(Field(Note), Field(Code))", "12.5"},
        {"Total", "Add(, Text(1,5))", "0"},
        {"Total", "Add(Text(\" 2 \"), Nil)", "2"},
        {"Total", "Field(Var7)", "0"},
        {"Note", "Number(0.5)", "0.5"},
        // A number becomes a text for people: 15 digits.
        {"Note", "Add(0.1, 0.2)", "0.3"},
        {"Note", "Sum(0.1, 0.2, 0.3)", "0.6"},
        {"Note", "VarToStr(Div(2, 3))", "0.666666666666667"},
        {"Note", "Field(Var7)", ""},
        {"Note", "Field(Product)", "Product#7"},
        {"Note", "Field(Product, Caption1)", "Product#7/Caption1"},
        {"Note", "Text(\"a\", \"\", b, \"  \")", "a\r\n\r\nb"},
        {"Note", "Text(\"a\", \"\", b, \"\")", "a\r\n\r\nb"},
        {"Code", "Field(Code)", "abc"},
    };
    for (const auto& c : cases) {
        TTestFields fields;
        TVisual visual(TVisualSource::vsTable, &fields);
        // Fatal, since running a visual that failed to parse would only produce a second,
        // misleading mismatch.
        ASSERT_EQ(Parse(visual, {"GROUP=" + c.Group, "GROUPTEXT=" + c.Text}), std::vector<std::string>{"OK"}) << c.Text;
        TTestRecord record;
        // Note holds a text that reads as a number and Code one that does not, which covers both
        // ways a String can enter a sum.
        record.Strings = {u"12.5", u"abc"};
        visual.Run(record.View(), false);
        TVisualKind kind = TVisualKind::vkNone;
        int32_t index = -1;
        // Asks the field table where the group's output lives, so the cases need to name only the
        // field. Both start at values that would be invalid as a result.
        ASSERT_TRUE(fields.FindField(Str(c.Group), kind, index));
        // A Double is formatted here for the comparison, while a String is taken as stored. The
        // rounding in the Note cases, such as 0.3 for 0.1 + 0.2, is therefore the visual's own.
        const std::string value = kind == TVisualKind::vkDouble
                                      ? StrToUtf8(FloatToStr(record.Doubles[static_cast<size_t>(index)]))
                                      : StrToUtf8(record.Strings[static_cast<size_t>(index)]);
        EXPECT_EQ(value, c.Expected) << c.Group << " = " << c.Text;
    }
}

// A variable's index is one less than the number in its name, so Var1 is variable 0. The table is
// asked before the variables, which is how its field Var3 wins over variable 2.
TEST(VisualTest, VariablesAndTheFieldsThatHideThem) {
    TTestFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    // Var1 is set by the first group and read by the second; Var3 is the table's Double field.
    ASSERT_EQ(Parse(visual, {"GROUP=Var1", "GROUPTEXT=Add(Field(Amount), 1)", "GROUP=Total",
                             "GROUPTEXT=Add(Field(Var1), Field(Var1))", "GROUP=Var3", "GROUPTEXT=Number(9)"}),
              std::vector<std::string>{"OK"});
    EXPECT_EQ(visual.Group(0).Field().Kind, TVisualKind::vkVariable);
    EXPECT_EQ(visual.Group(0).Field().Index, 0);
    EXPECT_EQ(visual.Group(2).Field().Kind, TVisualKind::vkDouble);
    EXPECT_EQ(visual.Group(2).Field().Index, 4);
    TTestRecord record;
    visual.Run(record.View(), false);
    // Amount 4 plus 1 puts 5 into Var1, Total becomes 5 + 5 = 10, and 9 goes into the table's last
    // Double. Total depends on the first group having run already.
    EXPECT_EQ(record.Doubles, (std::vector<double>{4, 10, 3, 10, 9}));
    EXPECT_EQ(VisualVarToDouble(visual.GetVariable(0)), 5);
    // Variable 2 is what the name Var3 would mean without the field. It stays Null, which proves
    // the 9 was not stored there as well.
    EXPECT_EQ(visual.GetVariable(2).Kind, TVisualVarKind::Null);

    // Without the table's field the name is the variable.
    fields.Doubles.pop_back();
    TVisualKind kind = TVisualKind::vkNone;
    int32_t index = -1;
    // Lower case and a trailing blank are accepted. The visual sees the shortened list because it
    // looks names up through the pointer it was given.
    ASSERT_TRUE(visual.FindField(u"var3 ", kind, index));
    EXPECT_EQ(kind, TVisualKind::vkVariable);
    EXPECT_EQ(index, 2);
    // Variable names run from Var1 to Var20, so the names just outside either end are not found.
    EXPECT_FALSE(visual.FindField(u"Var21", kind, index));
    EXPECT_FALSE(visual.FindField(u"Var0", kind, index));
}

// What ShowVisual lists has to be enough to rebuild the visual, including generated ids, positions
// and colours.
TEST(VisualTest, ShownLinesBuildTheSameVisual) {
    TTestFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    ASSERT_EQ(Parse(visual, {"GROUP=Total", "GROUPINFOS=sum", "GROUPTEXT=Add(Field(Price), Text(x, y))", "GROUP=Var2",
                             "ITEM=Field", "ITEMID=f", "ITEMINPUT=Product", "ITEMINPUT=Caption2", "ITEMCOLOR=Blue",
                             "ITEMX=5", "ITEMY=six"}),
              std::vector<std::string>{"OK"});
    const std::vector<std::string> shown = Shown(visual);
    // ITEMY=six is not a number, and the parse accepted it as position 0 instead of refusing the
    // line.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "ItemY=0"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Group=Var2"), shown.end());
    std::vector<std::string> lines;
    // Names are shown in mixed case, such as ItemId, and are turned into the upper case used for
    // command lines. Only the part before the first "=" is changed, because the value has to come
    // back exactly as shown.
    for (const std::string& line : shown)
        lines.push_back(StrToUtf8(StrUpper(Str(line.substr(0, line.find('='))))) + line.substr(line.find('=')));
    TVisual again(TVisualSource::vsTable, &fields);
    ASSERT_EQ(Parse(again, lines), std::vector<std::string>{"OK"});
    // Comparing the two listings covers generated ids as well, since the second visual receives
    // them as ordinary ITEMID lines.
    EXPECT_EQ(Shown(again), shown);
}

// Groups and Field items refer to fields by index, so a change to the table must be passed on to
// the visual. This follows the indexes through a deletion and then a move.
TEST(VisualTest, DeletedAndMovedFields) {
    TTestFields fields;
    fields.Doubles = {u"D0", u"D1", u"D2", u"D3", u"D4"};
    TVisual visual(TVisualSource::vsTable, &fields);
    ASSERT_EQ(Parse(visual, {"GROUP=D1", "GROUPTEXT=Field(D3)", "GROUP=D2", "GROUPTEXT=Number(2)", "GROUP=D3",
                             "GROUPTEXT=Add(Field(D4), 1)", "GROUP=Note", "GROUPTEXT=Field(D2)"}),
              std::vector<std::string>{"OK"});

    // The group of D2 goes; D3 and D4 move down one, in the outputs and in what the fields read.
    fields.Doubles.erase(fields.Doubles.begin() + 2);
    // The indexes passed are those from before the deletion. The table itself has been shortened
    // just above, so that names and indexes agree again afterwards.
    visual.DeleteFields(TVisualKind::vkDouble, {2});
    ASSERT_EQ(visual.GroupCount(), 3);
    EXPECT_EQ(visual.Group(0).Field().Index, 1);
    // This is the group on D3, whose field moved from index 3 to 2.
    EXPECT_EQ(visual.Group(1).Field().Index, 2);
    TTestRecord record;
    // Four Doubles now, matching the shortened table, with D4 at index 3.
    record.Doubles = {0, 0, 0, 40};
    visual.Run(record.View(), false);
    // Groups run in order: D1 := D3 (still 0), then D3 := D4 + 1; the Field that read D2 reads
    // nothing.
    EXPECT_EQ(record.Doubles, (std::vector<double>{0, 0, 41, 40}));
    EXPECT_EQ(record.Strings[0], u"");

    // D1 and D2 swap places: the groups go with their fields, the String group stays.
    visual.MoveField(TVisualKind::vkDouble, 1, 2);
    EXPECT_EQ(visual.Group(0).Field().Index, 2);
    EXPECT_EQ(visual.Group(1).Field().Index, 1);
    EXPECT_EQ(visual.Group(2).Field().Kind, TVisualKind::vkString);
    // Refilled because the run before left 41 at index 2, which would hide whether the first group
    // still reads a 0.
    record.Doubles = {0, 0, 0, 40};
    visual.Run(record.View(), false);
    // D2 := D1 (still 0), then D1 := D4 + 1.
    EXPECT_EQ(record.Doubles, (std::vector<double>{0, 41, 0, 40}));
}

TEST(VisualTest, AFailingFunctionEndsTheRecordsRun) {
    TTestFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    ASSERT_EQ(Parse(visual, {"GROUP=Note", "GROUPTEXT=Text(done)", "GROUP=Amount", "GROUPTEXT=Field(Total)",
                             "GROUP=Code", "GROUPTEXT=Text(late)"}),
              std::vector<std::string>{"OK"});
    // A record that lacks the Double the second group reads.
    TTestRecord record;
    // Total is Double 3, but this record ends at index 2.
    record.Doubles = {4, 10, 3};
    visual.Run(record.View(), false);
    // The first group's text stays, and the group after the failing one never writes. What was
    // stored before the failure is not undone.
    EXPECT_EQ(record.Strings, (std::vector<TString>{u"done", u""}));
    EXPECT_EQ(record.Doubles[0], 4);
}

// ---- Bounds, ids and the stop -------------------------------------------------------------------

// count copies of the lines, "#" in each replaced by the copy's number.
std::vector<std::string> Repeated(const std::vector<std::string>& lines, int count) {
    // Copies are numbered from 0, and the first "#" of a line is the one replaced. Ten copies of
    // "GROUP=Var1#" give Var10 to Var19.
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        for (std::string line : lines) {
            if (const size_t at = line.find('#'); at != std::string::npos) line.replace(at, 1, std::to_string(i));
            out.push_back(line);
        }
    return out;
}

// A chain of Abs items count deep over a Number, as lines of one group on Amount.
std::vector<std::string> Chain(int count) {
    // The count includes the Number at the end: Chain(3) is Abs a1 reading a2, Abs a2 reading a3,
    // and Number a3. Each Abs names an item that comes later in the lines, so linking cannot
    // happen line by line.
    std::vector<std::string> lines{"GROUP=Amount"};
    for (int i = 1; i < count; ++i) {
        const std::vector<std::string> abs = {"ITEM=Abs", "ITEMID=a" + std::to_string(i),
                                              "ITEMINPUT=a" + std::to_string(i + 1)};
        lines.insert(lines.end(), abs.begin(), abs.end());
    }
    const std::vector<std::string> number = {"ITEM=Number", "ITEMID=a" + std::to_string(count), "ITEMINPUT=1"};
    lines.insert(lines.end(), number.begin(), number.end());
    return lines;
}

// The first list is taken by value and extended, so the caller's list is unchanged and temporaries
// can be nested freely.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(VisualTest, VisualsPastTheirBoundsAreRefused) {
    // The smallest complete group. Its copies all write Amount, which is allowed, so the number of
    // groups is the only thing that grows.
    const std::vector<std::string> group = {"GROUP=Amount", "ITEM=Number", "ITEMINPUT=1"};
    const std::vector<std::string> number = {"ITEM=Number", "ITEMINPUT=#"};
    std::string nested = "GROUPTEXT=";
    // 251 calls of Abs around one Field, already past the depth of 250 in the Abs items alone.
    for (int i = 0; i < 251; ++i) nested += "Abs(";
    nested += "Field(Price)" + std::string(251, ')');
    // Ten full groups and then one item more.
    std::vector<std::string> full;
    // Ten groups of 10000 items make exactly 100000, with each group at its own bound, so one
    // further item can break only the bound for the whole visual.
    for (int i = 0; i < 10; ++i) full = Joined(full, Joined({"GROUP=Total"}, Repeated(number, 10000)));
    // The repeated Numbers are not linked to anything, so such a group would otherwise end in "Too
    // many results". Expecting the size error shows that bounds are checked before linking. For
    // groups and depth there is a case exactly at the bound and one just past it.
    const struct {
        std::string Name;
        std::vector<std::string> Lines;
        std::vector<std::string> Output;
    } cases[] = {
        {"groups at the bound", Repeated(group, 1000), {"OK"}},
        {"groups past it", Repeated(group, 1001), {"Error: Visual too large.", "MaxGroups=1000"}},
        {"items of a group past it",
         Joined({"GROUP=Amount"}, Repeated(number, 10001)),
         {"Error: Visual too large.", "MaxItems=10000"}},
        {"items of all groups past it",
         Joined(full, Joined({"GROUP=Amount"}, number)),
         {"Error: Visual too large.", "MaxVisualItems=100000"}},
        {"a chain at the bound", Chain(250), {"OK"}},
        {"a chain past it", Chain(251), {"Error: Visual too large.", "MaxDepth=250"}},
        {"a text nested past it", {"GROUP=Total", nested}, {"Error: Visual too large.", "MaxDepth=250"}},
    };
    for (const auto& c : cases) {
        TTestFields fields;
        TVisual visual(TVisualSource::vsSelect, &fields);
        EXPECT_EQ(Parse(visual, c.Lines), c.Output) << c.Name;
    }
}

// Many group texts are expanded in one pass, and the lines they stand for are refused at the first
// bound they pass: a request of a hundred thousand texts is answered in seconds, not minutes.
TEST(VisualTest, ManyGroupTextsAreAnsweredQuickly) {
    // Processor time, which a busy machine does not lengthen as it does the time on the clock.
    const std::clock_t start = std::clock();
    TTestFields fields;
    TVisual visual(TVisualSource::vsSelect, &fields);
    // Each text stands for three items, so these would make 300000. They all sit in one group, yet
    // the error names the bound for the whole visual rather than the 10000 for a group.
    EXPECT_EQ(Parse(visual, Joined({"GROUP=Total"}, Repeated({"GROUPTEXT=Add(Field(Price), #)"}, 100000))),
              (std::vector<std::string>{"Error: Visual too large.", "MaxVisualItems=100000"}));
    EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 30.0);

    // Within the bounds they build the visual they stand for, in the order of their lines.
    TVisual within(TVisualSource::vsSelect, &fields);
    // Var10 to Var19 receive 0 to 9, so Total is Var19 + Var12 = 9 + 2 = 11. If an expanded text
    // ended up under another group's line, the sum would differ.
    ASSERT_EQ(Parse(within, Joined(Repeated({"GROUP=Var1#", "GROUPTEXT=Number(#)"}, 10),
                                   {"GROUP=Total", "GROUPTEXT=Add(Field(Var19), Field(Var12))"})),
              std::vector<std::string>{"OK"});
    TTestRecord record;
    within.Run(record.View(), false);
    EXPECT_EQ(record.Doubles[3], 11);
}

// The database a request's visual is parsed for.
class TTestCommandDatabase : public TCommandDatabase {
public:
    TString DatabaseName() const override { return u"Demo"; }
    TString DatabaseDirectory() const override { return TString(); }
    // Hands out the member itself, so a Stop called on it by a test is what the command's user
    // sees.
    TLock& CommandLock() override { return Lock; }
    std::vector<std::pair<TString, TString>> VariableValues() const override { return {}; }
    // Public so that a test can stop the database from outside.
    TLock Lock;
};

TEST(VisualTest, AStopOfTheDatabaseEndsTheParse) {
    // The test keeps its own share of the database, because it stops the lock after the command
    // has received it.
    auto database = std::make_shared<TTestCommandDatabase>();
    test::TTestDataCommand command;
    command.SetDatabase(database);
    TTestFields fields;
    TVisual visual(TVisualSource::vsSelect, &fields);
    visual.SetCommand(&command);
    // The same lines parse while the lock is running, so the later errors come from the stop and
    // not from the lines.
    EXPECT_EQ(Parse(visual, kAddTwoNumbers), std::vector<std::string>{"OK"});
    database->Lock.Stop();
    // The visual reaches the lock through its command and that command's database; nothing else
    // tells it of the stop.
    TVisual stopped(TVisualSource::vsSelect, &fields);
    stopped.SetCommand(&command);
    EXPECT_EQ(Parse(stopped, kAddTwoNumbers), std::vector<std::string>{"Error: Database stopped."});
    // The stop is noticed for a group text as well as for plain item lines.
    EXPECT_EQ(Parse(stopped, {"GROUP=Amount", "GROUPTEXT=Add(1, 2)"}),
              std::vector<std::string>{"Error: Database stopped."});
}

// Once the budget of a request's visual is spent, its runs compute nothing more, and the owner is
// told so that it answers the error rather than rows left as they were.
TEST(VisualTest, ASpentBudgetEndsTheRuns) {
    TTestFields fields;
    // Each row gets a new record with Amount 4, so finding 5 means that this very row was
    // computed. The result is the number of such rows out of 100.
    const auto run = [](TVisual& visual) {
        int32_t computed = 0;
        for (int32_t row = 0; row < 100; ++row) {
            TTestRecord record;
            visual.Run(record.View(), false);
            if (record.Doubles[0] == 5) ++computed;
        }
        return computed;
    };
    auto database = std::make_shared<TTestCommandDatabase>();
    test::TTestDataCommand command;
    command.SetDatabase(database);
    TVisual within(TVisualSource::vsSelect, &fields);
    within.SetCommand(&command);
    ASSERT_EQ(Parse(within, kAddTwoNumbers), std::vector<std::string>{"OK"});
    EXPECT_EQ(run(within), 100);
    THttpCommandStrings output;
    // With nothing to report EndError returns false and leaves the output empty, which also keeps
    // the same output usable for the second visual below.
    EXPECT_FALSE(within.EndError(output));
    EXPECT_TRUE(output.Lines().empty());

    TVisual spent(TVisualSource::vsSelect, &fields);
    spent.SetCommand(&command);
    ASSERT_EQ(Parse(spent, kAddTwoNumbers), std::vector<std::string>{"OK"});
    // Set after the parse, so that only the runs are measured against it.
    spent.SetBudget(std::chrono::milliseconds(0));
    const int32_t computed = run(spent);
    // The test asks for fewer than 100 rows, not for none, and so does not fix how soon a spent
    // budget has to be noticed.
    EXPECT_LT(computed, 100);
    EXPECT_TRUE(spent.Ended());
    EXPECT_TRUE(spent.EndError(output));
    EXPECT_EQ(Utf8(output.Lines()), (std::vector<std::string>{"Error: Visual takes too long.", "Seconds=0"}));
    // Lifting the budget does not bring back a spent one.
    spent.ClearBudget();
    // Having ended is a lasting state of the visual, separate from the budget that caused it.
    EXPECT_EQ(run(spent), 0);
}

// The budget binds within a row: a row of many slow functions stops between two of them once the
// budget is spent, not after the last.
TEST(VisualTest, TheBudgetEndsASlowRowBetweenItsFunctions) {
    TTestFields fields;
    auto database = std::make_shared<TTestCommandDatabase>();
    test::TTestDataCommand command;
    command.SetDatabase(database);
    TVisual visual(TVisualSource::vsSelect, &fields);
    visual.SetCommand(&command);
    std::vector<std::string> lines;
    // 200 groups all write Code, giving one record 200 separate functions with a possible stop
    // between them.
    for (int32_t group = 0; group < 200; ++group) {
        lines.push_back("GROUP=Code");
        // Backtracks to the regular expression's limits on the text below.
        lines.push_back("GROUPTEXT=RegEx(Field(Note), \"(a+)+$\", \"1\")");
    }
    ASSERT_EQ(Parse(visual, lines), std::vector<std::string>{"OK"});
    // The row alone takes many times this.
    visual.SetBudget(std::chrono::milliseconds(50));
    TTestRecord record;
    // The b at the end keeps the pattern from matching. The nested repeats can split 29 letters a
    // in a huge number of ways, so each attempt is slow before it fails.
    record.Strings[0] = TString(29, u'a') + u"b";
    // The result has to stay below the number of groups, so the run did not get through the whole
    // row.
    EXPECT_LT(visual.Run(record.View(), false), 200);
    THttpCommandStrings output;
    EXPECT_TRUE(visual.EndError(output));
    // The budget is reported in seconds with its fraction: 50 milliseconds become 0.05.
    EXPECT_EQ(Utf8(output.Lines()), (std::vector<std::string>{"Error: Visual takes too long.", "Seconds=0.05"}));
}

// ---- The visual section ------------------------------------------------------------------------

std::string Written(const std::function<void(TFileWriter&)>& write) {
    // Runs the callback on a writer over memory. The writer is closed before the bytes are taken,
    // and a failing close is reported as a test failure.
    TMemoryWritableFile file;
    TFileWriter writer(file);
    write(writer);
    EXPECT_TRUE(writer.Close());
    return file.Bytes;
}

// The version is passed separately because it decides which values the loader expects in the
// bytes; it has to match how they were written.
bool Load(TVisual& visual, const std::string& bytes, int32_t version) {
    TMemoryReadableFile file(bytes);
    TFileReader reader(file);
    return visual.LoadFile(reader, version);
}

TEST(VisualTest, SectionLoadsBackWhole) {
    TTestFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    // Chosen to cover the different things a section stores: an empty text between two others, a
    // dimension with a format, a colour, a negative fraction, and outputs to a Double, a String
    // and a variable.
    ASSERT_EQ(Parse(visual, {"GROUP=Total", "GROUPINFOS=sum", "GROUPTEXT=Add(Field(Price), Text(x, \"\", y))",
                             "GROUP=Note", "ITEM=Field", "ITEMID=f", "ITEMINPUT=Product", "ITEMINPUT=Caption2",
                             "ITEMCOLOR=Blue", "GROUP=Var4", "GROUPTEXT=Number(-1.25)"}),
              std::vector<std::string>{"OK"});
    const std::string bytes = Written([&](TFileWriter& writer) { visual.SaveFile(writer); });

    TVisual loaded(TVisualSource::vsTable, &fields);
    ASSERT_TRUE(Load(loaded, bytes, 20));
    EXPECT_EQ(Shown(loaded), Shown(visual));
    // The lines of a loaded visual are not kept.
    EXPECT_TRUE(loaded.Text().empty());
    // Two records, so that the second run does not start from values the first has stored.
    TTestRecord record, expected;
    loaded.Run(record.View(), false);
    visual.Run(expected.View(), false);
    EXPECT_EQ(record.Doubles, expected.Doubles);
    EXPECT_EQ(record.Strings, expected.Strings);
    // A fixed value next to the comparisons, since two visuals that both computed nothing would
    // also be equal.
    EXPECT_EQ(record.Strings[0], u"Product#7/Caption2");

    // An empty visual is a count of 0.
    TVisual empty(TVisualSource::vsTable, &fields);
    EXPECT_EQ(Written([&](TFileWriter& writer) { empty.SaveFile(writer); }),
              Written([](TFileWriter& writer) { writer.WriteInteger(0); }));
}

// One group of one Field item, written by hand as older files hold it.
std::string OldSection(int32_t version) {
    // Values carry no names, so their order is the format: the group with its output kind and
    // index, its item count, then the item's name, id, colour, position and the field it reads.
    // String 0 is Note and Dimension 0 is Product.
    return Written([&](TFileWriter& w) {
        w.WriteInteger(1);
        w.WriteString(u"");
        w.WriteString(u"String");
        w.WriteInteger(0);
        w.WriteInteger(1);
        w.WriteString(u"Field");
        w.WriteString(u"f");
        // The colour exists from version 6 on. Older bytes go straight from the id to the
        // position, so reading them as a newer version would misplace everything after it.
        if (version > 5) w.WriteString(u"Red");
        w.WriteInteger(3);
        w.WriteInteger(4);
        w.WriteString(u"Dimension");
        w.WriteInteger(0);
        // The format came with version 5, one version before the colour.
        if (version > 4) w.WriteString(u"Caption1");
    });
}

TEST(VisualTest, OlderSectionsLoad) {
    // Version 6 has both values, 5 lacks the colour and 4 lacks the format too. A missing colour
    // loads as an empty text, not as Default, and a missing format leaves "Product#7" without a
    // slash.
    const struct {
        int32_t Version;
        std::string Color;
        std::string Note;
    } cases[] = {{6, "Red", "Product#7/Caption1"}, {5, "", "Product#7/Caption1"}, {4, "", "Product#7"}};
    for (const auto& c : cases) {
        TTestFields fields;
        TVisual visual(TVisualSource::vsTable, &fields);
        ASSERT_TRUE(Load(visual, OldSection(c.Version), c.Version)) << c.Version;
        EXPECT_EQ(StrToUtf8(visual.Group(0).Item(0).Color()), c.Color) << c.Version;
        EXPECT_EQ(visual.Group(0).Item(0).X(), 3);
        TTestRecord record;
        visual.Run(record.View(), false);
        EXPECT_EQ(StrToUtf8(record.Strings[0]), c.Note) << c.Version;
    }
}

TEST(VisualTest, DamagedSectionsLeaveTheVisualEmpty) {
    // Each writes one group of Add(a: b, c) over two Numbers, spoilt in one place.
    const auto section = [](TStringView keyword, TStringView kind, int32_t index, TStringView feeds, bool cut) {
        // The arguments replace one value each, and cut drops the last Number's value. With
        // Number, Double 3, c and no cut the section is valid, so a refusal can be traced to the
        // one value changed.
        return Written([&](TFileWriter& w) {
            w.WriteInteger(1);
            w.WriteString(u"");
            w.WriteString(kind);
            w.WriteInteger(index);
            w.WriteInteger(3);
            // Writes the part the items have in common. Each item's own inputs must follow at
            // once: two item ids for the Addition, a Double for a Number.
            const auto item = [&](TStringView name, TStringView id) {
                w.WriteString(name);
                w.WriteString(id);
                w.WriteString(u"Default");
                w.WriteInteger(0);
                w.WriteInteger(0);
            };
            item(u"Addition", u"a");
            w.WriteString(u"b");
            w.WriteString(feeds);
            item(keyword, u"b");
            w.WriteDouble(1);
            item(u"Number", u"c");
            if (!cut) w.WriteDouble(2);
        });
    };
    // The bad indexes are the first ones outside: the table has Doubles 0 to 4, and variables run
    // from 0 to 19. Feeding b to both inputs breaks the same rule as "Item always linked" does
    // when parsing.
    const struct {
        std::string Name;
        std::string Bytes;
        bool Loads;
    } cases[] = {
        {"whole", section(u"Number", u"Double", 3, u"c", false), true},
        {"unknown keyword", section(u"Numeral", u"Double", 3, u"c", false), false},
        {"field beyond the table's", section(u"Number", u"Double", 5, u"c", false), false},
        {"variable beyond twenty", section(u"Number", u"Variable", 20, u"c", false), false},
        {"input naming no item", section(u"Number", u"Double", 3, u"x", false), false},
        {"item fed twice", section(u"Number", u"Double", 3, u"b", false), false},
        {"cut short", section(u"Number", u"Double", 3, u"c", true), false},
        {"not a count", Written([](TFileWriter& w) { w.WriteString(u"1"); }), false},
    };
    for (const auto& c : cases) {
        TTestFields fields;
        TVisual visual(TVisualSource::vsTable, &fields);
        EXPECT_EQ(Load(visual, c.Bytes, 20), c.Loads) << c.Name;
        // A refused section leaves no group behind, even where the damage comes only after the
        // group's head and two items have been read.
        EXPECT_EQ(visual.GroupCount(), c.Loads ? 1 : 0) << c.Name;
    }
}

// ---- Registry and program ----------------------------------------------------------------------

TEST(VisualTest, DictionaryAndFactory) {
    // The keys are upper case, while an entry's Name keeps the keyword's own spelling. Add and
    // Addition are separate entries although both create the same item.
    const auto& names = VisualNames();
    ASSERT_TRUE(names.count(u"ADD") && names.count(u"ADDITION"));
    EXPECT_EQ(names.at(u"ADD").Name, u"Add");
    EXPECT_EQ(names.at(u"ADDITION").Name, u"Addition");
    EXPECT_EQ(names.at(u"ADD").ItemInputs, 2);
    // Counts only inputs that are other items. Field takes a field name and a format as plain
    // values, so it has 0.
    EXPECT_EQ(names.at(u"FIELD").ItemInputs, 0);
    // Case, blanks and dashes in a keyword do not matter, so " a-d d " still finds the Addition.
    for (const char16_t* keyword : {u"add", u"Addition", u" a-d d "}) {
        const auto item = CreateVisualItem(keyword);
        ASSERT_TRUE(item) << StrToUtf8(keyword);
        EXPECT_EQ(item->Name(), u"Addition");
        EXPECT_EQ(item->Caption(), u"+");
        EXPECT_EQ(item->DescriptionCount(), 2);
    }
    EXPECT_FALSE(CreateVisualItem(u"Foo"));
    std::vector<TVisualInfo> infos;
    GetVisualInfos(infos, true);
    // Strictly less, so the list has to be sorted and free of equal names. The loop starts at 1
    // because each entry is compared with the one before it.
    for (size_t i = 1; i < infos.size(); ++i) EXPECT_LT(StrCompareText(infos[i - 1].Name, infos[i].Name), 0);
}

TEST(VisualTest, ProgramJumpsOverCodeNotNeeded) {
    // if (Var1) Total := 1 else Total := 2, with the branch not taken jumped over.
    TVisualProgram program;
    TVisualCompiler compiler(program);
    compiler.Emit(TVisualOp::PushVariable, 0);
    // The target is not known yet. EmitJump returns the jump's place, and Bind later points it at
    // the next step emitted.
    const size_t otherwise = compiler.EmitJump(TVisualOp::JumpIfFalse);
    compiler.EmitNumber(1);
    const size_t end = compiler.EmitJump(TVisualOp::Jump);
    compiler.Bind(otherwise);
    // The compiler counts stack depth in the order of emission and has counted the first branch's
    // value. Only one branch runs, so that value is taken off before the second pushes its own;
    // otherwise the depth would end at 1 and the stack be sized for two.
    compiler.SetDepth(compiler.Depth() - 1);
    compiler.EmitNumber(2);
    compiler.Bind(end);
    compiler.Emit(TVisualOp::StoreDouble, 3);
    compiler.Finish();
    EXPECT_EQ(compiler.Depth(), 0);
    // One place is enough, since the condition is gone from the stack before a branch pushes its
    // number.
    EXPECT_EQ(program.StackSize(), 1u);

    TTestFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    TVisualVar null, no, one, two;
    no.SetBoolean(false);
    one.SetDouble(1);
    two.SetDouble(2);
    // Null and 1 take the first branch, while False and 2 jump to the second, so neither "not
    // null" nor "not zero" describes the test. The conditions are references and need the
    // variables above to stay alive.
    const struct {
        const TVisualVar& Condition;
        double Total;
    } cases[] = {{null, 1}, {no, 2}, {one, 1}, {two, 2}};
    for (const auto& c : cases) {
        // Variable 0 is the one the program pushes first. The visual has parsed nothing and serves
        // only to hold it.
        visual.SetVariable(0, c.Condition);
        TTestRecord record;
        ASSERT_TRUE(program.Run(visual, record.View()));
        EXPECT_EQ(record.Doubles[3], c.Total);
    }
}

TEST(VisualTest, ProgramFusesOnlyWhereNoJumpLandsInside) {
    // Field 0 + Field 1 into Total is one step; Text into a String field another. But in
    // (Var1 ? Field 0 : Field 1) + Field 2 the jump of the first branch lands on the push of
    // Field 2, which therefore stays its own step.
    const auto compile = [](TVisualProgram& program, bool branch) {
        // Builds either the plain sum or the one with a branch. Both leave two Doubles for the
        // shared Add, so the code after it is identical.
        TVisualCompiler compiler(program);
        if (branch) {
            compiler.Emit(TVisualOp::PushVariable, 0);
            const size_t otherwise = compiler.EmitJump(TVisualOp::JumpIfFalse);
            compiler.Emit(TVisualOp::PushDouble, 0);
            const size_t end = compiler.EmitJump(TVisualOp::Jump);
            compiler.Bind(otherwise);
            // As in the test before, one branch's value is taken off the count, because just one
            // of the two pushes runs.
            compiler.SetDepth(compiler.Depth() - 1);
            compiler.Emit(TVisualOp::PushDouble, 1);
            compiler.Bind(end);
            compiler.Emit(TVisualOp::PushDouble, 2);
        } else {
            compiler.Emit(TVisualOp::PushDouble, 0);
            compiler.Emit(TVisualOp::PushDouble, 1);
        }
        compiler.Emit(TVisualOp::Add);
        compiler.Emit(TVisualOp::StoreDouble, 3);
        compiler.EmitText(u"x");
        compiler.Emit(TVisualOp::StoreString, 1);
        compiler.Finish();
        EXPECT_EQ(compiler.Depth(), 0);
    };
    TTestFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);

    TVisualProgram plain;
    compile(plain, false);
    // Six steps are emitted before Finish, yet only three remain, so steps must have been joined.
    EXPECT_EQ(plain.Code().size(), 3u);
    // The fields read and stored are still reported one by one after the joining, by their index
    // in the table.
    EXPECT_EQ(plain.ReadDoubles(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(plain.StoredDoubles(), std::vector<int32_t>{3});
    EXPECT_EQ(plain.StoredStrings(), std::vector<int32_t>{1});
    EXPECT_FALSE(plain.ReadsAll());
    TTestRecord record;
    ASSERT_TRUE(plain.Run(visual, record.View()));
    // Amount 4 plus Price 10.
    EXPECT_EQ(record.Doubles[3], 14);
    EXPECT_EQ(record.Strings[1], u"x");

    TVisualProgram branched;
    compile(branched, true);
    TVisualVar yes, no;
    yes.SetBoolean(true);
    no.SetBoolean(false);
    // The true case gives 4 + 3 = 7 and the false case 10 + 3 = 13. Had the push of Field 2 been
    // joined with the push of Field 1 before it, the first branch would have had no step of its
    // own to land on.
    for (const auto& [condition, total] : {std::pair{&yes, 4.0 + 3}, std::pair{&no, 10.0 + 3}}) {
        visual.SetVariable(0, *condition);
        TTestRecord branch;
        ASSERT_TRUE(branched.Run(visual, branch.View()));
        EXPECT_EQ(branch.Doubles[3], total);
        EXPECT_EQ(branch.Strings[1], u"x");
    }
}

}  // namespace
}  // namespace molvex
