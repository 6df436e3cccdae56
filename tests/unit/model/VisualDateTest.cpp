#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualReference.h"

namespace molvex {
namespace {

// A record of one Double and two Strings: Days and Text take the result, After is written by a
// second group, so a record whose run ended shows it unchanged.
class TDateFields : public TVisualReference {
public:
    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override {
        if (StrSame(name, u"Days")) return kind = TVisualKind::vkDouble, index = 0, true;
        if (StrSame(name, u"Text")) return kind = TVisualKind::vkString, index = 0, true;
        if (StrSame(name, u"After")) return kind = TVisualKind::vkString, index = 1, true;
        return false;
    }
    TString FieldName(TVisualKind kind, int32_t index) const override {
        if (kind == TVisualKind::vkDouble && index == 0) return u"Days";
        if (kind == TVisualKind::vkString && index == 0) return u"Text";
        if (kind == TVisualKind::vkString && index == 1) return u"After";
        return TString();
    }
    TString ItemText(int32_t, int32_t, TStringView) const override { return TString(); }
};

struct TDateRecord {
    std::vector<int32_t> Items;
    std::vector<double> Doubles = {-1};
    std::vector<TString> Strings = {u"before", u"before"};
    TVisualRecord View() { return TVisualRecord{Items, Doubles, Strings}; }
};

void Build(TVisual& visual, std::vector<std::string> lines) {
    TStringList input = {u"Set Table Visual"};
    for (const std::string& line : lines) input.push_back(Str(line));
    THttpCommandStrings output;
    ASSERT_TRUE(visual.Parse(input, output, false)) << StrToUtf8(StrJoin(output.Lines(), u" | ", false, false, false));
}

// The group Text (or Days) computes the formula, then the group After writes "after": "END" when
// the formula ended the record's run, else what the record's field holds.
std::string Compute(const std::string& field, const std::string& formula) {
    TDateFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    Build(visual, {"GROUP=" + field, "GROUPTEXT=" + formula, "GROUP=After", "GROUPTEXT=Text(after)"});
    TDateRecord record;
    visual.Run(record.View(), false);
    if (record.Strings[1] == u"before") return "END";
    if (field == "Days") return StrToUtf8(FloatToStr(record.Doubles[0]));
    return StrToUtf8(record.Strings[0]);
}

TEST(VisualDateTest, DateFunctionsOnTexts) {
    struct TCase {
        std::string Field;
        std::string Formula;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"Text", "IncDay(\"2024-02-28\", 1)", "2024-02-29"},
        {"Text", "IncDay(\"20240301\", -1)", "2024-02-29"},
        {"Text", "IncDay(20240301, -1)", "2024-02-29"},
        {"Text", "IncDay(\"2024-3-1\", 1)", ""},
        {"Text", "IncDay(\"x2024y03z01\", 0)", "2024-03-01"},
        {"Text", "IncDay(\"2024-02-28\", 2.5)", "2024-03-01"},
        {"Text", "IncDay(\"2024-02-28\", 3.5)", "2024-03-03"},
        {"Text", "IncDay(\"9999-12-31\", 0)", "9999-12-31"},
        {"Text", "IncDay(\"0001-01-02\", -1)", "0001-01-01"},
        {"Text", "IncMonth(\"2024-01-31\", 1)", "2024-02-29"},
        {"Text", "IncMonth(\"2024-03-31\", -13)", "2023-02-28"},
        {"Text", "IncMonth(\"2024-12-15\", 1)", "2025-01-15"},
        {"Text", "IncYear(\"2024-02-29\", 1)", "2025-02-28"},
        {"Text", "IncYear(\"2024-02-29\", -4)", "2020-02-29"},
        {"Text", "IncWeek(\"2024-01-01\", 2)", "2024-01-15"},
        {"Text", "IncWeek(\"2024-01-01\", -1)", "2023-12-25"},
        {"Text", "Week(\"2021-01-01\")", "2020-53"},
        {"Text", "Week(\"2024-12-30\")", "2025-01"},
        {"Text", "Week(\"2024-01-07\")", "2024-01"},
        {"Text", "Week(20260101)", "2026-01"},
        {"Text", "Week(\"hello\")", ""},
        // Days before 1899-12-30 count backwards from it.
        {"Text", "Week(\"0001-01-01\")", "0001-01"},
        {"Text", "Week(\"1899-12-31\")", "1899-52"},
        {"Text", "IncDay(\"1899-12-29\", 2)", "1899-12-31"},
        {"Days", "DaysBetween(\"1899-12-01\", \"1900-01-01\")", "31"},
        {"Days", "DaysBetween(\"2024-01-01\", 20240111)", "10"},
        {"Days", "DaysBetween(\"2024-03-01\", \"2024-02-01\")", "29"},
        {"Days", "DaysBetween(\"2024-02-01\", \"2024-03-01\")", "29"},
        {"Days", "DaysBetween(\"2024-01-01\", \"2024-1-11\")", "0"},
        // Unset, the variable is Null: an empty text, which is no date.
        {"Days", "DaysBetween(\"2024-01-01\", Field(Var2))", "0"},
        // The second text is not read as a date when the first is none.
        {"Days", "DaysBetween(\"2024\", \"2024-13-01\")", "0"},
        // The second input is not run when the first is no date.
        {"Text", "IncDay(\"2024-3-1\", IncDay(\"2024-13-01\", 1))", ""},
        // Eight digits that are no date, a Null date and a shift out of the years 1 to 9999 end the run.
        {"Text", "IncDay(\"2024-13-01\", 1)", "END"},
        {"Text", "IncDay(\"2023-02-29\", 1)", "END"},
        {"Text", "IncDay(\"2024-02-28\", 1E300)", "END"},
        {"Text", "IncDay(\"2024-02-28\", -1E300)", "END"},
        {"Text", "IncDay(\"0001-01-01\", -1)", "END"},
        {"Text", "IncDay(Field(Var2), 1)", "END"},
        {"Text", "IncMonth(\"9999-12-01\", 1)", "END"},
        {"Text", "IncYear(\"2024-02-29\", 1E300)", "END"},
        {"Text", "IncWeek(\"2024-01-01\", 1E300)", "END"},
        {"Text", "Week(\"2024-02-30\")", "END"},
        {"Text", "Week(Field(Var2))", "END"},
        {"Days", "DaysBetween(\"2024-01-01\", \"2024-13-01\")", "END"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Compute(c.Field, c.Formula), c.Expected) << c.Formula;
}

TEST(VisualDateTest, UnlinkedInputs) {
    TDateFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    // IncDay with no days adds none; DaysBetween with an unlinked date gives 0.
    Build(visual, {"GROUP=Text", "ITEM=IncDay", "ITEMID=i", "ITEMINPUT=d", "ITEM=Text", "ITEMID=d",
                   "ITEMINPUT=2024-05-06", "GROUP=Days", "ITEM=DaysBetween", "ITEMID=b", "ITEMINPUT=e", "ITEM=Text",
                   "ITEMID=e", "ITEMINPUT=2024-05-06"});
    TDateRecord record;
    visual.Run(record.View(), false);
    EXPECT_EQ(record.Strings[0], u"2024-05-06");
    EXPECT_EQ(record.Doubles[0], 0);
}

TEST(VisualDateTest, EndedRunLeavesLaterGroupsAndTheNextRecordRuns) {
    TDateFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    Build(visual, {"GROUP=Var1", "GROUPTEXT=Add(Field(Var1), 1)", "GROUP=Text",
                   "GROUPTEXT=IncMonth(\"2024-11-30\", Field(Var1))", "GROUP=After", "GROUPTEXT=Text(after)"});
    // The first record shifts by one month; a variable so large the date leaves the calendar ends
    // the second record's run before After; the third runs whole again.
    TDateRecord first;
    visual.Run(first.View(), false);
    EXPECT_EQ(first.Strings, (std::vector<TString>{u"2024-12-30", u"after"}));
    TVisualVar huge;
    huge.SetDouble(1e9);
    visual.SetVariable(0, huge);
    TDateRecord second;
    visual.Run(second.View(), false);
    EXPECT_EQ(second.Strings, (std::vector<TString>{u"before", u"before"}));
    TVisualVar one;
    one.SetDouble(1);
    visual.SetVariable(0, one);
    TDateRecord third;
    visual.Run(third.View(), false);
    EXPECT_EQ(third.Strings, (std::vector<TString>{u"2025-01-30", u"after"}));
}

// IncDay of a date that is none, or by a count of days no calendar holds, ends that record's run:
// After keeps its value there, and the record after it is computed whole again.
TEST(VisualDateTest, IncDayThatEndsARunLeavesTheNextRecordWhole) {
    TDateFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    Build(visual, {"GROUP=Text", "GROUPTEXT=IncDay(Field(Var1), Field(Var2))", "GROUP=After", "GROUPTEXT=Text(after)"});
    const struct {
        std::string Date;
        double Days;
        std::vector<TString> Strings;
    } records[] = {
        {"2024-02-28", 1, {u"2024-02-29", u"after"}},  {"2024-13-01", 1, {u"before", u"before"}},
        {"2024-02-28", 2.5, {u"2024-03-01", u"after"}}, {"2024-02-28", 1E300, {u"before", u"before"}},
        {"20240301", -1, {u"2024-02-29", u"after"}},
    };
    for (const auto& r : records) {
        TVisualVar date, days;
        date.SetText(Str(r.Date));
        days.SetDouble(r.Days);
        visual.SetVariable(0, date);
        visual.SetVariable(1, days);
        TDateRecord record;
        visual.Run(record.View(), false);
        EXPECT_EQ(record.Strings, r.Strings) << r.Date << " + " << r.Days;
    }
}

class TFixedClock : public TClock {
public:
    explicit TFixedClock(double now) : FNow(now) {}
    double Now() const override { return FNow; }
    double NowUtc() const override { return FNow - 1; }

private:
    double FNow;
};

TEST(VisualDateTest, DateIsTodayOfTheProcessClock) {
    SetClock(std::make_shared<TFixedClock>(EncodeDateTime(2024, 7, 5, 23, 30, 0, 0)));
    const std::string today = Compute("Text", "Date()");
    SetClock(nullptr);
    EXPECT_EQ(today, "2024-07-05");

    TDateFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    TStringList input = {u"Set Table Visual", u"GROUP=Text", u"ITEM=Date", u"ITEMID=d", u"ITEMINPUT=x"};
    THttpCommandStrings output;
    EXPECT_FALSE(visual.Parse(input, output, false));
    EXPECT_EQ(StrToUtf8(output.Lines().at(0)), "Error: Too many item inputs.");
}

}  // namespace
}  // namespace molvex
