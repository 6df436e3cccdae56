/*
 * Parses small scripts into a visual, runs them on one row and checks what lands in its fields and
 * variables. QueryParse loads the script and TQueryTestRow supplies the values, while totals,
 * running sums and filter dates are handed to the visual separately before Run, as they are not
 * part of the script. Groups write their results into the row itself, so the tests read the row
 * afterwards. SaveAndLoad sends a visual through file bytes to show what survives storing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualReference.h"
#include "support/MemoryFile.h"

namespace molvex {
namespace {

// The columns of a consolidation answer: one dimension, three Doubles and a String.
class TQueryTestFields : public TVisualReference {
public:
    // The lists can be changed from outside, so a test can drop a name here to match a field it
    // deletes from the visual.
    TStringList Doubles = {u"Amount", u"Price", u"Result"};
    TStringList Strings = {u"Note"};

    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override {
        if (StrSame(name, u"Product")) {
            kind = TVisualKind::vkDimension, index = 0;
            return true;
        }
        // The index is the position within the list of its own kind, so Amount and Note both get
        // 0. The pairs hold pointers, so neither list is copied on a lookup.
        for (const auto& [list, found] :
             {std::pair{&Doubles, TVisualKind::vkDouble}, std::pair{&Strings, TVisualKind::vkString}}) {
            for (size_t i = 0; i < list->size(); ++i) {
                if (!StrSame((*list)[i], name)) continue;
                kind = found, index = static_cast<int32_t>(i);
                return true;
            }
        }
        return false;
    }
    TString FieldName(TVisualKind kind, int32_t index) const override {
        const TStringList* list = kind == TVisualKind::vkDouble   ? &Doubles
                                  : kind == TVisualKind::vkString ? &Strings
                                                                  : nullptr;
        if (kind == TVisualKind::vkDimension && index == 0) return u"Product";
        // A kind without a list, or an index outside its list, gives an empty name; this includes
        // indexes that were valid before a test shortened the list.
        if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return TString();
        return (*list)[static_cast<size_t>(index)];
    }
    TString ItemText(int32_t, int32_t item, TStringView) const override { return u"P" + IntToStr(item); }
};

struct TQueryTestRow {
    // Result starts at -1 so that a group storing 0 can be told from one that stored nothing.
    std::vector<int32_t> Items = {7};
    std::vector<double> Doubles = {4, 10, -1};
    std::vector<TString> Strings = {u"abc"};

    // The record works on the row's own vectors: what Run writes is read back from the row, which
    // must therefore outlive the run.
    TVisualRecord View() { return TVisualRecord{Items, Doubles, Strings}; }
};

std::vector<std::string> QueryParse(TVisual& visual, const std::vector<std::string>& lines) {
    TStringList input = {u"Consolidate Records"};
    for (const std::string& line : lines) input.push_back(Str(line));
    THttpCommandStrings output;
    if (visual.Parse(input, output, true)) return {"OK"};
    std::vector<std::string> out;
    for (const TString& line : output.Lines()) out.push_back(StrToUtf8(line));
    return out;
}

const std::vector<std::string> kOk = {"OK"};

// The totals of an answer of three rows, Amount 1, 4 and 10 (Price all 10), at its second row.
const std::vector<double> kMax = {10, 10, 0}, kMin = {1, 10, 0}, kSum = {15, 30, 0}, kRunning = {5, 20, 0};
// The order is row count, maxima, minima, sums, each vector indexed like the Doubles. The vectors
// have to be defined above, because objects in one file are initialised in the order of their
// definition.
const TVisualTotals kTotals{3, kMax, kMin, kSum};
// At the second row the running Amount is 1 + 4 = 5 and the running Price 10 + 10 = 20.
const TVisualCumulated kCumulated{2, kRunning};

TEST(VisualQueryTest, TotalsAndRunningSums) {
    const struct {
        std::string Text;
        double Bare;  // without totals and running sums
        double Handed;
    } cases[] = {
        {"FieldSum(Amount)", 0, 15},
        {"FieldMin(Amount)", 0, 1},
        {"FieldMax(Amount)", 0, 10},
        {"FieldSum(Price)", 0, 30},
        {"Records()", 0, 3},
        {"CumulatedIndex()", 0, 2},
        {"CumulatedSum(Amount)", 0, 5},
        {"CumulatedSum(Price)", 0, 20},
        // Only Double fields have totals.
        {"FieldSum(Note)", 0, 0},
        {"FieldMax(Product)", 0, 0},
        {"CumulatedSum(Note)", 0, 0},
    };
    for (const auto& c : cases) {
        TQueryTestFields fields;
        TVisual visual(TVisualSource::vsSelect, &fields);
        ASSERT_EQ(QueryParse(visual, {"GROUP=Result", "GROUPTEXT=" + c.Text}), kOk) << c.Text;
        TQueryTestRow row;
        // The first run comes before the totals are handed over, so it shows that the items then
        // give 0 and do not end the run. Result changing from -1 to 0 proves the group was stored.
        visual.Run(row.View(), false);
        EXPECT_EQ(row.Doubles[2], c.Bare) << c.Text;
        visual.SetTotals(&kTotals);
        visual.SetCumulated(&kCumulated);
        visual.Run(row.View(), false);
        EXPECT_EQ(row.Doubles[2], c.Handed) << c.Text;
    }
}

// A share of the total, as a report computes it: the group reads its own row and the totals.
TEST(VisualQueryTest, TotalsFollowTheOwnersValues) {
    TQueryTestFields fields;
    TVisual visual(TVisualSource::vsSelect, &fields);
    ASSERT_EQ(QueryParse(visual, {"GROUP=Result", "GROUPTEXT=Add(FieldSum(Amount), CumulatedIndex())"}), kOk);
    std::vector<double> sum = {15, 0, 0};
    TVisualTotals totals{3, kMax, kMin, sum};
    TVisualCumulated cumulated{1, kRunning};
    visual.SetTotals(&totals);
    visual.SetCumulated(&cumulated);
    TQueryTestRow row;
    visual.Run(row.View(), false);
    EXPECT_EQ(row.Doubles[2], 16);
    // Only the owner's values change and SetTotals is not called again. The first run gave 15 + 1
    // = 16; this one must give 20 + 3 = 23, so the visual may not keep a copy of the totals. Both
    // objects have to stay alive while it runs.
    sum[0] = 20, cumulated.Index = 3;
    visual.Run(row.View(), false);
    EXPECT_EQ(row.Doubles[2], 23);
}

TEST(VisualQueryTest, FailingLines) {
    // FieldSum takes a field name on its only input line, not the id of an item, which is why Nope
    // is reported as a field. CumulatedIndex and Value accept no input line at all, and Filter
    // accepts four.
    const struct {
        std::vector<std::string> Lines;
        std::vector<std::string> Output;
    } cases[] = {
        {{"GROUP=Result", "ITEM=FieldSum", "ITEMID=a", "ITEMINPUT=Nope"}, {"Error: Field not found.", "Field=Nope"}},
        {{"GROUP=Result", "ITEM=FieldSum", "ITEMID=a", "ITEMINPUT=Amount", "ITEMINPUT=Price"},
         {"Error: Too many item inputs.", "Name=FieldSum", "Id=a"}},
        {{"GROUP=Result", "ITEM=CumulatedIndex", "ITEMID=a", "ITEMINPUT=1"},
         {"Error: Too many item inputs.", "Name=CumulatedIndex", "Id=a"}},
        {{"GROUP=Result", "ITEM=Value", "ITEMID=a", "ITEMINPUT=x"},
         {"Error: Too many item inputs.", "Name=Value", "Id=a"}},
        {{"GROUP=Note", "ITEM=Filter", "ITEMID=a", "ITEMINPUT=a", "ITEMINPUT=b", "ITEMINPUT=c", "ITEMINPUT=d",
          "ITEMINPUT=e"},
         {"Error: Too many item inputs.", "Name=Filter", "Id=a"}},
    };
    for (const auto& c : cases) {
        TQueryTestFields fields;
        TVisual visual(TVisualSource::vsSelect, &fields);
        EXPECT_EQ(QueryParse(visual, c.Lines), c.Output) << c.Lines.back();
    }
}

// The visual as a file holds it, read back into a new one.
void SaveAndLoad(const TVisual& visual, TVisual& loaded) {
    // The result comes back through a parameter because ASSERT_TRUE needs a function returning
    // void. A failure leaves only this helper, and the calling test goes on.
    TMemoryWritableFile out;
    TFileWriter writer(out);
    visual.SaveFile(writer);
    ASSERT_TRUE(writer.Close());
    TMemoryReadableFile in(out.Bytes);
    TFileReader reader(in);
    ASSERT_TRUE(loaded.LoadFile(reader, 20));
}

// The client puts the filter's items in the fourth line; a stored visual keeps none of them.
TEST(VisualQueryTest, FilterTextIsNotKept) {
    TQueryTestFields fields;
    TVisual visual(TVisualSource::vsSelect, &fields);
    ASSERT_EQ(QueryParse(visual, {"GROUP=Note", "ITEM=Filter", "ITEMID=f", "ITEMINPUT=a", "ITEMINPUT=b", "ITEMINPUT=c",
                                  "ITEMINPUT=1,2,3"}),
              kOk);
    TQueryTestRow row;
    visual.Run(row.View(), false);
    EXPECT_EQ(row.Strings[0], u"1,2,3");

    TVisual loaded(TVisualSource::vsSelect, &fields);
    SaveAndLoad(visual, loaded);
    // A fresh row starts with "abc" in Note, so the empty text below was written by the loaded
    // visual and is not a leftover.
    TQueryTestRow again;
    loaded.Run(again.View(), false);
    EXPECT_EQ(again.Strings[0], u"");
}

TEST(VisualQueryTest, FieldSumKeepsItsFieldThroughFilesAndDeletes) {
    TQueryTestFields fields;
    TVisual visual(TVisualSource::vsSelect, &fields);
    ASSERT_EQ(QueryParse(visual, {"GROUP=Result", "GROUPTEXT=FieldSum(Price)"}), kOk);
    TVisual loaded(TVisualSource::vsSelect, &fields);
    SaveAndLoad(visual, loaded);
    // Totals are handed to each visual by its owner, so the loaded one needs its own call. The 30
    // is the sum at index 1, which shows that Price is still the bound field.
    loaded.SetTotals(&kTotals);
    TQueryTestRow row;
    loaded.Run(row.View(), false);
    EXPECT_EQ(row.Doubles[2], 30);

    // The bound field goes: the item reads nothing any more.
    visual.SetTotals(&kTotals);
    // The names are shortened before DeleteField, so the visual finds the new layout when it looks
    // fields up. Result moves from index 2 to 1.
    fields.Doubles = {u"Amount", u"Result"};
    visual.DeleteField(TVisualKind::vkDouble, 1);
    TQueryTestRow shorter;
    shorter.Doubles = {4, -1};
    visual.Run(shorter.View(), false);
    // Index 1 of the sums still holds 30, so an item that had kept its old index would store 30
    // here. The 0 shows that it is no longer bound, and that the group followed Result to its new
    // place.
    EXPECT_EQ(shorter.Doubles[1], 0);
}

TEST(VisualQueryTest, DateFilterIgnoresCase) {
    // Texts are compared whole: 2024-01 does not match the date 2024. A number matches by its
    // text, and an empty list or an empty input matches nothing.
    const struct {
        TStringList Dates;
        std::string Text;
        double Expected;
    } cases[] = {
        {{u"2024"}, "InDateFilter(2024)", 1},
        {{u"2023", u"Q1-2024"}, "InDateFilter(Text(q1-2024))", 1},
        {{u"2024"}, "InDateFilter(Text(2024-01))", 0},
        {{}, "InDateFilter(2024)", 0},
        {{u"2024"}, "InDateFilter()", 0},
    };
    for (const auto& c : cases) {
        TQueryTestFields fields;
        TVisual visual(TVisualSource::vsSelect, &fields);
        ASSERT_EQ(QueryParse(visual, {"GROUP=Result", "GROUPTEXT=" + c.Text}), kOk) << c.Text;
        // Parsing does not need the dates; they have to be set before the run that tests them.
        visual.SetFilterDates(c.Dates);
        TQueryTestRow row;
        visual.Run(row.View(), false);
        EXPECT_EQ(row.Doubles[2], c.Expected) << c.Text;
    }
}

// Value reads the group's own field as the run found it; an earlier group of the same field has
// already written it.
TEST(VisualQueryTest, ValueAndNew) {
    TQueryTestFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    // Group order decides the results. The second Price group finds the 10 the first one stored
    // and adds the new Amount: 10 + 5 = 15. Var4 reads Var2 before Var2 is set, so it lags one run
    // behind.
    ASSERT_EQ(
        QueryParse(visual, {"GROUP=Amount", "GROUPTEXT=Add(Value(), 1)", "GROUP=Price", "GROUPTEXT=Value()",
                            "GROUP=Price", "GROUPTEXT=Add(Value(), Field(Amount))", "GROUP=Note", "GROUPTEXT=Value()",
                            "GROUP=Result", "GROUPTEXT=New()", "GROUP=Var1", "GROUPTEXT=Add(Value(), 2)", "GROUP=Var4",
                            "GROUPTEXT=Field(Var2)", "GROUP=Var2", "GROUPTEXT=Number(8)"}),
        kOk);
    TQueryTestRow row;
    // The flag passed here is what New() returns: Result is 1 after this run and 0 after the next.
    visual.Run(row.View(), true);
    EXPECT_EQ(row.Doubles, (std::vector<double>{5, 15, 1}));
    EXPECT_EQ(row.Strings[0], u"abc");
    EXPECT_EQ(visual.GetVariable(0).Double, 2);
    // A variable no group has set yet is Null.
    EXPECT_EQ(visual.GetVariable(3).Kind, TVisualVarKind::Null);
    visual.Run(row.View(), false);
    // The same row goes in again, so Amount is 5 + 1 = 6 and Price is 15 + 6 = 21.
    EXPECT_EQ(row.Doubles, (std::vector<double>{6, 21, 0}));
    // The variables keep their values from record to record.
    EXPECT_EQ(visual.GetVariable(0).Double, 4);
    EXPECT_EQ(visual.GetVariable(3).Kind, TVisualVarKind::Double);
    EXPECT_EQ(visual.GetVariable(3).Double, 8);
}

}  // namespace
}  // namespace molvex
