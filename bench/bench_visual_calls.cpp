// The cost of one call of each function of the visual catalogue.
//
// For every function the catalogue lists (read at run time, in catalogue order), a visual of one
// group whose text calls that function once with typical inputs runs on one record, or one
// consolidation row, over and over: enough runs for about 50 ms per measurement, the best of three.
// A baseline visual of the same shape (GROUP=Var1, GROUPTEXT=Number(1); a group text must begin
// with a function) is measured alternating with each function; its best time per run is what every
// run costs besides the function: entering the run, pushing one constant and storing it in Var1.
//
// Reading the table: "run ns" is the time of one Run of the visual; "call ns" is run ns minus the
// baseline's, the price of the call together with its inputs beyond one constant (a Field input
// is part of it). A call ns near 0 is a function as cheap as pushing a constant (the commonest
// number functions compile to instructions of their own); a negative one is noise. The machine's
// noise moves whole runs: compare rows within one run, not across runs.
//
// Every case is checked once before it is timed: the run must get through the group (a run that
// ends early is a failure) and leave the value the case table expects. A function of the catalogue
// without a case, a wrong value or an ended run exits with 1.
//
// Usage: bench_visual_calls [--filter=Name] [--runs=N] [--ms=M]
//   --filter  only the function of that keyword (any case), or when none is, those whose keyword
//             contains Name; the baseline always runs
//   --runs    measurements per function, the best counts (3)
//   --ms      milliseconds per measurement (50)

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BenchCommand.h"
#include "BenchDatabase.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"
#include "database/VariableList.h"
#include "foundation/Clock.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualReference.h"
#include "model/visual/VisualRegistry.h"
#include "security/UserList.h"

namespace molvex {
namespace {

using bench::TBenchDatabase;
using TSteady = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& text) {
    std::fprintf(stderr, "bench_visual_calls: %s\n", text.c_str());
    std::exit(1);
}

// What a case needs of the visual's owner besides the record.
enum TNeeds : unsigned {
    kNone = 0,
    kNeedTotals = 1,      // the totals of an answer (FieldSum, Records ...)
    kNeedCumulated = 2,   // the running sums up to the row
    kNeedRow = 4,         // a consolidation row: a sum with a KPI at the third level
    kNeedDates = 8,       // the date items of the query's filter
    kNeedFixedClock = 16  // checked under a fixed clock, timed under the system clock
};

struct TCallCase {
    std::string_view Keyword;
    std::string_view Text;
    // The output as Shown() gives it; '#' stands for any one character.
    std::string_view Expected;
    TVisualSource Source = TVisualSource::vsTable;
    unsigned Needs = kNone;
    std::string_view Group = "Var1";
    // The group's lines, "; " between them, where the text form cannot say it; Text then only shows
    // the call in the table.
    std::string_view Lines = {};
};

constexpr TVisualSource kSelect = TVisualSource::vsSelect;
constexpr TVisualSource kTree = TVisualSource::vsTreeSelect;

// The record: Key K2; Revenue 1234.5, Amount 8, Result 0; Note "Order 12345 shipped", Code "red".
// The totals are those of an answer of three rows; the row is the second.
// clang-format off
const TCallCase kCases[] = {
    // Conversion
    {"FormatFloat", R"(FormatFloat("#,##0.00", Field(Revenue)))", "T:1,234.50"},
    {"NumberChars", R"(NumberChars(Field(Note)))", "T:12345"},
    {"RegEx", R"(RegEx(Field(Note), "[0-9]+", 0))", "T:12345"},
    {"VarToDate", R"(VarToDate("07.03.2024", "DD.MM.YYYY", ))", "T:2024-03-07"},
    {"VarToFloat", R"(VarToFloat("1.5e3"))", "D:1500"},
    {"VarToStr", R"(VarToStr(Field(Revenue)))", "T:1234.5"},
    // Database
    {"DatabaseVariable", R"(DatabaseVariable("Region"))", "T:North"},
    // Date and Time
    {"Date", R"(Date())", "T:2024-07-05", TVisualSource::vsTable, kNeedFixedClock},
    {"DaysBetween", R"(DaysBetween("2024-01-01", "2024-03-01"))", "D:60"},
    {"IncDay", R"(IncDay("2024-02-28", 1))", "T:2024-02-29"},
    {"IncMonth", R"(IncMonth("2024-01-31", 1))", "T:2024-02-29"},
    {"IncWeek", R"(IncWeek("2024-01-01", 2))", "T:2024-01-15"},
    {"IncYear", R"(IncYear("2024-02-29", 1))", "T:2025-02-28"},
    {"Week", R"(Week("2024-12-30"))", "T:2025-01"},
    // Logic
    {"And", R"(And(Greater(Field(Amount), 5), Lower(Field(Amount), 10)))", "B:True"},
    {"Equal", R"(Equal(Field(Amount), 8))", "B:True"},
    {"Greater", R"(Greater(Field(Amount), 5))", "B:True"},
    {"GreaterEqual", R"(GreaterEqual(Field(Amount), 8))", "B:True"},
    {"IfThenElse", R"(If(Greater(Field(Amount), 5), high, low))", "T:high"},
    {"Lower", R"(Lower(Field(Amount), 5))", "B:False"},
    {"LowerEqual", R"(LowerEqual(Field(Amount), 8))", "B:True"},
    {"Not", R"(Not(Field(Amount)))", "B:True"},
    {"Or", R"(Or(Greater(Field(Amount), 5), Lower(Field(Amount), 1)))", "B:True"},
    {"Unequal", R"(Unequal(Field(Amount), 8))", "B:False"},
    // Math
    {"Abs", R"(Abs(-2.75))", "D:2.75"},
    {"Addition", R"(Add(Field(Revenue), Field(Amount)))", "D:1242.5"},
    {"Between", R"(Between(Field(Amount), 5, 10))", "B:True"},
    {"Ceil", R"(Ceil(Field(Revenue)))", "D:1235"},
    {"Division", R"(Div(Field(Revenue), Field(Amount)))", "D:154.3125"},
    {"Floor", R"(Floor(Field(Revenue)))", "D:1234"},
    {"Frac", R"(Frac(Field(Revenue)))", "D:0.5"},
    {"Int", R"(Int(Field(Revenue)))", "D:1234"},
    {"Invert", R"(Invert(Field(Amount)))", "D:-8"},
    {"Max", R"(Max(Field(Amount), 3))", "D:8"},
    {"Min", R"(Min(Field(Amount), 3))", "D:3"},
    {"Mod", R"(Mod(Field(Revenue), 7))", "D:2.5"},
    {"Multiplication", R"(Mul(Field(Revenue), Field(Amount)))", "D:9876"},
    {"NullDiv", R"(NullDiv(Field(Revenue), Field(Amount), 0))", "D:154.3125"},
    {"Number", R"(Number(8))", "D:8"},
    {"Percent", R"(Percent(50, 200, 7))", "D:25"},
    {"PercentDeviation", R"(PercentDeviation(100, 110, 7))", "D:10"},
    {"Round", R"(Round(Field(Revenue)))", "D:1234"},
    {"RoundTo", R"(RoundTo(1.2345, 2))", "D:1.23"},
    {"Subtraction", R"(Sub(Field(Revenue), Field(Amount)))", "D:1226.5"},
    {"Sum", R"(Sum(Field(Revenue), Field(Amount), 1))", "D:1243.5"},
    {"Trunc", R"(Trunc(Field(Revenue)))", "D:1234"},
    // Text
    {"Case", R"(Case(Field(Code), Nil, "green=1", "red=2"))", "T:2"},
    {"CompareText", R"(CompareText(Field(Code), RED))", "D:0"},
    {"Concat", R"(Concat(Field(Note), "-", "x"))", "T:Order 12345 shipped-x"},
    {"ConcatWithSpace", R"(ConcatWithSpace(Field(Code), Field(Note), x))", "T:red Order 12345 shipped x"},
    {"Contains", R"(Contains(Field(Note), SHIP))", "B:True"},
    {"Copy", R"(Copy(Field(Note), 7, 5))", "T:12345"},
    {"Delete", R"(Delete(Field(Note), 6, 6))", "T:Order shipped"},
    {"In", R"(In(Field(Code), Green, Red, Blue))", "B:True"},
    {"Length", R"(Length(Field(Note)))", "D:19"},
    {"LowerCase", R"(LowerCase(Field(Note)))", "T:order 12345 shipped"},
    {"NewLine", R"(NewLine())", "T:\n"},
    {"Pos", R"(Pos(ship, Field(Note)))", "D:13"},
    {"Replace", R"(Replace(Field(Note), "12345", "#"))", "T:Order # shipped"},
    {"Text", R"(Text(shipped))", "T:shipped"},
    {"UpperCase", R"(UpperCase(Field(Note)))", "T:ORDER 12345 SHIPPED"},
    // Query
    {"CumulatedIndex", R"(CumulatedIndex())", "D:2", kSelect, kNeedCumulated},
    {"CumulatedSum", R"(CumulatedSum(Revenue))", "D:1300", kSelect, kNeedCumulated},
    {"Field", R"(Field(Note))", "T:Order 12345 shipped"},
    {"FieldMax", R"(FieldMax(Revenue))", "D:1234.5", kSelect, kNeedTotals},
    {"FieldMin", R"(FieldMin(Revenue))", "D:65.5", kSelect, kNeedTotals},
    {"FieldSum", R"(FieldSum(Revenue))", "D:1500", kSelect, kNeedTotals},
    {"Filter", R"(Filter(a, b, c, "K1,K2"))", "T:K1,K2", kSelect},
    {"InDateFilter", R"(InDateFilter(2024))", "B:True", kSelect, kNeedDates},
    // A group text cannot leave Lookup's first input (the additional filter) empty, so its lines
    // are given as a client sends them.
    {"Lookup", "Lookup(<none>, , , Prices, Price, Sum, , [Key])", "D:2", kSelect, kNone, "Var1",
     "ITEM=Lookup; ITEMID=l; ITEMINPUT=; ITEMINPUT=; ITEMINPUT=; ITEMINPUT=Prices; ITEMINPUT=Price; ITEMINPUT=Sum; "
     "ITEMINPUT=; ITEMINPUT=[Key]"},
    {"New", R"(New())", "B:False"},
    {"Records", R"(Records())", "D:3", kSelect, kNeedTotals},
    {"Value", R"(Value())", "D:1234.5", TVisualSource::vsTable, kNone, "Revenue"},
    // System
    {"Guid", R"(Guid())", "T:{########-####-####-####-############}"},
    // Tree
    {"FillSum", R"(FillSum(Field(Amount)))", "D:8", TVisualSource::vsTotalSelect},
    {"IsKpi", R"(IsKpi())", "B:True", kTree, kNeedRow},
    {"IsSum", R"(IsSum())", "B:True", kTree, kNeedRow},
    {"Level", R"(Level())", "D:3", kTree, kNeedRow},
};
// clang-format on

// A group text begins with a function, so the constant is written as Number(1).
const TCallCase kBaseline{"(baseline)", "Number(1)", "D:1"};

// The record's fields: the dimension Key, the Doubles Revenue, Amount and Result, the Strings Note
// and Code.
class TCallFields : public TVisualReference {
public:
    explicit TCallFields(const TDimension& key) : FKey(key) {}
    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override {
        if (StrSame(name, FKey.Name())) return kind = TVisualKind::vkDimension, index = 0, true;
        for (int32_t i = 0; i < 3; ++i)
            if (StrSame(name, kDoubles[i])) return kind = TVisualKind::vkDouble, index = i, true;
        for (int32_t i = 0; i < 2; ++i)
            if (StrSame(name, kStrings[i])) return kind = TVisualKind::vkString, index = i, true;
        return false;
    }
    TString FieldName(TVisualKind kind, int32_t index) const override {
        if (kind == TVisualKind::vkDimension && index == 0) return FKey.Name();
        if (kind == TVisualKind::vkDouble && index >= 0 && index < 3) return TString(kDoubles[index]);
        if (kind == TVisualKind::vkString && index >= 0 && index < 2) return TString(kStrings[index]);
        return TString();
    }
    TString ItemText(int32_t, int32_t, TStringView) const override { return u"K2"; }
    int32_t FieldDimension(int32_t level) const override { return level == 0 ? FKey.Number() : -1; }

private:
    static constexpr TStringView kDoubles[3] = {u"Revenue", u"Amount", u"Result"};
    static constexpr TStringView kStrings[2] = {u"Note", u"Code"};
    const TDimension& FKey;
};

class TFixedClock : public TClock {
public:
    double Now() const override { return EncodeDateTime(2024, 7, 5, 23, 30, 0, 0); }
    double NowUtc() const override { return Now(); }
};

// The kind and text of a value: "D:3", "T:ab", "B:True", "N:", "I:0".
std::string Shown(const TVisualVar& value) {
    const char* kinds[] = {"N:", "D:", "T:", "B:", "I:"};
    return kinds[static_cast<size_t>(value.Kind)] + StrToUtf8(VisualVarToText(value));
}

bool Matches(std::string_view shown, std::string_view expected) {
    if (shown.size() != expected.size()) return false;
    for (size_t i = 0; i < shown.size(); ++i)
        if (expected[i] != '#' && expected[i] != shown[i]) return false;
    return true;
}

// A database with the dimension Key (K0000000 to K0000002), the table Prices (Price 1, 2 and 4 by Key) that
// Lookup reads, and the variable Region that DatabaseVariable reads; in a temporary directory.
class TCallWorld {
public:
    TCallWorld() {
        FKey = &FBench.AddDimension(u"Key", "K", 1, 3);

        TBenchCommand create(FBench.Shared(), Sys(), {u"Table=Prices", u"Dimension=Key", u"Double=Price"});
        RunCreateTable(*FDatabase, create);
        auto* prices = static_cast<TTable*>(FDatabase->Tables().FindNameHashIdentifier(u"Prices"));
        if (prices == nullptr) Fail("Create Table answered " + create.Answer());
        const double values[] = {1, 2, 4};
        for (int32_t index = 0; index < 3; ++index) {
            const int32_t items[] = {Item(index)};
            const TStorageDouble doubles[] = {{0, values[index]}};
            bool isNew = false;
            prices->Storage().SetTableRecord(items, doubles, {}, false, isNew);
        }
        FDatabase->Variables().StoreVariable(u"Region", {}, u"North");
        FCommand = std::make_unique<TBenchCommand>(FBench.Shared(), Sys(), TStringList{});
    }

    const TDimension& Key() const { return *FKey; }
    int32_t Item(int32_t index) const { return FKey->Items().Item(static_cast<size_t>(index)).Number(); }
    TDataCommand& Command() const { return *FCommand; }

private:
    TUser& Sys() const { return *FDatabase->Users().FindUser(u"Sys"); }

    TBenchDatabase FBench{"bench_visual_calls"};
    TDatabase* FDatabase = &FBench.Database();
    TDimension* FKey = nullptr;
    std::unique_ptr<TBenchCommand> FCommand;
};

// What the owner of a consolidation hands the visual: an answer of three rows with Revenue 200,
// 1234.5 and 65.5, at its second row.
const std::vector<double> kMax = {1234.5, 8, 0}, kMin = {65.5, 1, 0}, kSum = {1500, 12, 0}, kRunning = {1300, 9, 0};
const TVisualTotals kTotals{3, kMax, kMin, kSum};
const TVisualCumulated kCumulated{2, kRunning};
const TVisualRow kSumRow{2, true, true};

// One case's visual on its record.
class TCallRun {
public:
    TCallRun(const TCallWorld& world, const TCallFields& fields, const TCallCase& c)
        : FCase(c), FVisual(c.Source, &fields) {
        FItems = {world.Item(1)};
        FVisual.SetCommand(&world.Command());
        TStringList lines = {u"Consolidate Records", u"GROUP=" + Utf8ToStr(std::string(c.Group))};
        if (!c.Lines.empty()) {
            for (size_t start = 0; start <= c.Lines.size();) {
                const size_t end = std::min(c.Lines.find("; ", start), c.Lines.size());
                lines.push_back(Utf8ToStr(std::string(c.Lines.substr(start, end - start))));
                start = end + 2;
            }
        } else {
            lines.push_back(u"GROUPTEXT=" + Utf8ToStr(std::string(c.Text)));
        }
        THttpCommandStrings output;
        if (!FVisual.Parse(lines, output, false))
            Fail(std::string(c.Keyword) + ": " + std::string(c.Text) +
                 " does not parse: " + StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false)));
        if (c.Needs & kNeedTotals) FVisual.SetTotals(&kTotals);
        if (c.Needs & kNeedCumulated) FVisual.SetCumulated(&kCumulated);
        if (c.Needs & kNeedRow) FVisual.SetRow(&kSumRow);
        if (c.Needs & kNeedDates) FVisual.SetFilterDates({u"2023", u"2024"});
        FGroups = FVisual.GroupCount();
        if (FGroups != 1) Fail(std::string(c.Keyword) + ": " + std::to_string(FGroups) + " groups, expected 1");
    }

    // The output of one run, as Shown() gives it; fails on a run that ended early.
    std::string Check() {
        if (FCase.Needs & kNeedFixedClock) SetClock(std::make_shared<TFixedClock>());
        Once();
        if (FCase.Needs & kNeedFixedClock) SetClock(nullptr);
        TVisualVar value;
        if (FCase.Group == "Var1") {
            value.Assign(FVisual.GetVariable(0));
        } else {
            TVisualKind kind;
            int32_t index = -1;
            if (!FVisual.FindField(Utf8ToStr(std::string(FCase.Group)), kind, index))
                Fail("no field " + std::string(FCase.Group));
            if (kind == TVisualKind::vkDouble)
                value.SetDouble(FDoubles[static_cast<size_t>(index)]);
            else
                value.SetText(FStrings[static_cast<size_t>(index)]);
        }
        return Shown(value);
    }

    // Nanoseconds per run over count runs.
    double Measure(int64_t count) {
        const auto start = TSteady::now();
        for (int64_t i = 0; i < count; ++i) Once();
        return std::chrono::duration<double, std::nano>(TSteady::now() - start).count() / static_cast<double>(count);
    }

    // The number of runs that takes about ms milliseconds.
    int64_t Calibrate(double ms) {
        int64_t count = 256;
        for (;;) {
            const double total = Measure(count) * static_cast<double>(count);
            if (total >= 5e6 || count >= (int64_t{1} << 34))
                return std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(count) * ms * 1e6 / total));
            count *= 4;
        }
    }

private:
    void Once() {
        if (FVisual.Run(TVisualRecord{FItems, FDoubles, FStrings}, false) != FGroups)
            Fail(std::string(FCase.Keyword) + ": " + std::string(FCase.Text) + " ended the run of the record");
    }

    const TCallCase& FCase;
    TVisual FVisual;
    int32_t FGroups = 0;
    std::vector<int32_t> FItems;
    std::vector<double> FDoubles = {1234.5, 8, 0};
    std::vector<TString> FStrings = {u"Order 12345 shipped", u"red"};
};

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The group text as one table cell: a line break shown as \n.
std::string Cell(std::string_view text) {
    std::string cell;
    for (char c : text) cell += c == '\n' ? std::string("\\n") : std::string(1, c);
    return cell;
}

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) {
    using namespace molvex;
    std::string filter;
    bool exact = false;
    int runs = 3;
    double ms = 50;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--filter="))
            filter = Lower(argument.substr(9));
        else if (argument.starts_with("--runs="))
            runs = std::max(1, std::atoi(argv[i] + 7));
        else if (argument.starts_with("--ms="))
            ms = std::max(1.0, std::atof(argv[i] + 5));
        else {
            std::fprintf(stderr, "usage: bench_visual_calls [--filter=Name] [--runs=N] [--ms=M]\n");
            return 2;
        }
    }

    LoadVisualNames();
    std::vector<TVisualInfo> infos;
    GetVisualInfos(infos, false);
    // Every function of the catalogue has exactly one case, and every case names one.
    std::vector<const TCallCase*> cases;
    for (const TVisualInfo& info : infos) {
        const std::string name = StrToUtf8(info.Name);
        const TCallCase* found = nullptr;
        for (const TCallCase& c : kCases)
            if (Lower(c.Keyword) == Lower(name)) found = &c;
        if (found == nullptr) Fail("the function " + name + " has no case");
        cases.push_back(found);
    }
    if (cases.size() != std::size(kCases))
        Fail(std::to_string(std::size(kCases)) + " cases for " + std::to_string(cases.size()) + " functions");

    // An exact keyword picks its function alone, so Date does not also pick VarToDate.
    if (std::any_of(cases.begin(), cases.end(), [&](const TCallCase* c) { return Lower(c->Keyword) == filter; }))
        exact = true;
    const auto picked = [&](const TCallCase* c) {
        return filter.empty() ||
               (exact ? Lower(c->Keyword) == filter : Lower(c->Keyword).find(filter) != std::string::npos);
    };

    TCallWorld world;
    TCallFields fields(world.Key());

    // The checks come first, so a wrong case fails before any time is spent.
    std::vector<std::unique_ptr<TCallRun>> calls;
    bool wrong = false;
    for (const TCallCase* c : cases) {
        if (!picked(c)) continue;
        auto call = std::make_unique<TCallRun>(world, fields, *c);
        const std::string shown = call->Check();
        if (!Matches(shown, c->Expected)) {
            std::fprintf(stderr, "bench_visual_calls: %s: %s gave %s, expected %s\n", std::string(c->Keyword).c_str(),
                         Cell(c->Text).c_str(), Cell(shown).c_str(), Cell(c->Expected).c_str());
            wrong = true;
        }
        calls.push_back(std::move(call));
    }
    if (wrong) return 1;
    if (calls.empty()) Fail("no function matches --filter=" + filter);
    TCallRun baseline(world, fields, kBaseline);
    if (baseline.Check() != kBaseline.Expected) Fail("the baseline gave " + baseline.Check());

    // The baseline is measured beside every function, alternating with it, and its best run counts.
    const int64_t baselineCount = baseline.Calibrate(ms);
    double baselineNs = baseline.Measure(baselineCount);
    std::vector<double> best(calls.size(), 1e300);
    for (size_t i = 0; i < calls.size(); ++i) {
        const int64_t count = calls[i]->Calibrate(ms);
        for (int run = 0; run < runs; ++run) {
            baselineNs = std::min(baselineNs, baseline.Measure(baselineCount));
            best[i] = std::min(best[i], calls[i]->Measure(count));
        }
    }

    size_t width = 10;
    for (const TCallCase* c : cases) width = std::max(width, Cell(c->Text).size());
    std::printf("%-18s %-*s %10s %10s\n", "function", static_cast<int>(width), "group text", "run ns", "call ns");
    std::printf("%-18s %-*s %10.1f %10s\n", std::string(kBaseline.Keyword).c_str(), static_cast<int>(width),
                std::string(kBaseline.Text).c_str(), baselineNs, "");
    size_t index = 0;
    for (const TCallCase* c : cases) {
        if (!picked(c)) continue;
        std::printf("%-18s %-*s %10.1f %10.1f\n", std::string(c->Keyword).c_str(), static_cast<int>(width),
                    Cell(c->Text).c_str(), best[index], best[index] - baselineNs);
        ++index;
    }
    return 0;
}
