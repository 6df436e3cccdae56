// A table's visual script against Lua 5.4 and LuaJIT computing the same calculated fields: the fact
// table of the Star Schema Benchmark (SsbLineorder.h) as the records of one table keyed by Customer,
// Part, Supplier and Day, with the Doubles Revenue, SupplyCost, Quantity, Discount and Total and the
// String Note, and the table visual of the two groups
//
//   Total = Add(Field(Revenue), Field(SupplyCost))        Note = Text(x)
//
// Measured, each the best of --runs (3), once with Total and Note cleared (untimed) before each run
// so that every run writes both fields of every record, and once with the fields already current:
// - "Refresh Records" of all records, as the command runs on the table, with an empty visual and with
//   the two groups; the visual's cost per record is the difference;
// - Lua 5.4 and LuaJIT (Debian's shared libraries, opened at run time so that both live in this one
//   program), each computing the two fields by one call of a Lua function per record from C
//   (function(r, s) return r + s, "x" end), walking the same records and writing both results back
//   as the visual does; its cost per record is that walk less the same walk reading the two inputs
//   only. The table visual is also run in that same walk (without the command around it), which
//   compares the two like for like.
// - The write path of the table (the records written again as "Set Records" writes them) with an
//   empty visual and with the two groups, as a rate.
// Goals: the visual's cost per record at most 0.5 of Lua 5.4's and at most 1.0 of LuaJIT's; the write
// path with the visual at least 0.85 of its rate without.
//
// Checked after every run: each record's Total is its Revenue plus its SupplyCost and its Note "x",
// and Refresh Records answers every record. A failed check exits with 1.
//
//   bench_visual [--sf=1] [--runs=3] [--script=total|margin] [--profile=write|refresh|walk|walk-current]
//
// --script=margin computes Total = Percent(Sub(Field(Revenue), Field(SupplyCost)), Field(Revenue), 0)
// and Note = If(Greater(Field(Discount), 5), "high", "low") instead, the Lua function likewise.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BenchCommand.h"
#include "BenchDatabase.h"
#include "BenchLua.h"
#include "SsbLineorder.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/RecordRequest.h"
#include "model/tables/write/TableRecords.h"
#include "security/UserList.h"
#include "storage/RecordCache.h"

namespace molvex {
namespace {

using bench::TBenchDatabase;
using bench::TLua;
using bench::TSsbLineorder;
using TClock = std::chrono::steady_clock;

constexpr uint64_t kSeed = 19920101;
constexpr int32_t kTotal = 4;  // the Double Total
constexpr int32_t kNote = 0;   // the String Note
constexpr double kGoalOfLua54 = 0.5;
constexpr double kGoalOfLuaJit = 1.0;
constexpr double kGoalWriteRate = 0.85;

// The two calculated fields, Total (a Double) and Note (a String), as the table visual's groups and
// as one Lua function of Revenue, SupplyCost and Discount, with what each record must hold after.
struct TScript {
    const char* Name;
    std::vector<TString> Lines;
    const char* Lua;
    double (*Total)(double revenue, double supplyCost, double discount);
    const char16_t* (*Note)(double revenue, double supplyCost, double discount);
};
const TScript kScripts[] = {
    {"total",
     {u"GROUP=Total", u"GROUPTEXT=Add(Field(Revenue), Field(SupplyCost))", u"GROUP=Note", u"GROUPTEXT=Text(x)"},
     "return function(r, s, d) return r + s, 'x' end",
     [](double r, double s, double) { return r + s; },
     [](double, double, double) { return u"x"; }},
    // Margin and band: a percentage with its reference tested for 0, and a comparison choosing a text.
    {"margin",
     {u"GROUP=Total", u"GROUPTEXT=Percent(Sub(Field(Revenue), Field(SupplyCost)), Field(Revenue), 0)", u"GROUP=Note",
      u"GROUPTEXT=If(Greater(Field(Discount), 5), \"high\", \"low\")"},
     "return function(r, s, d) local m = 0; if r ~= 0 then m = (r - s) * 100 / r end; "
     "if d > 5 then return m, 'high' end; return m, 'low' end",
     [](double r, double s, double) { return r != 0 ? (r - s) * 100 / r : 0.0; },
     [](double, double, double d) { return d > 5 ? u"high" : u"low"; }},
};

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// The table Lineorder of the generator's lines and its database.
class TVisualWorld {
public:
    TVisualWorld(const TSsbLineorder& lineorder, const TScript& script) : FLineorder(lineorder), FScript(script) {
        TDimension& customer = FBench.AddDimension(u"Customer", "C", 1, lineorder.Customers());
        TDimension& part = FBench.AddDimension(u"Part", "P", 1, lineorder.Parts());
        TDimension& supplier = FBench.AddDimension(u"Supplier", "S", 1, lineorder.Suppliers());
        TDimension& day = FBench.AddDimension(u"Days", "D", TSsbLineorder::kFirstDay, TSsbLineorder::kDays);
        FTable = std::make_unique<TTable>(FBench.Database());
        FTable->SetName(u"Lineorder");
        THttpCommandStrings output;
        int32_t added = 0;
        if (!FTable->CreateDimensions({&customer, &part, &supplier, &day}, output, added) ||
            !FTable->CreateDoubles({u"Revenue,SupplyCost,Quantity,Discount,Total"}, output, added) ||
            !FTable->CreateStrings({u"Note"}, output, added))
            Fail("Create Table: " + StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false)));
    }

    [[noreturn]] static void Fail(const std::string& text) {
        std::fprintf(stderr, "bench_visual: %s\n", text.c_str());
        std::exit(1);
    }

    TTableStorage& Storage() const { return FTable->Storage(); }
    size_t Records() const { return static_cast<size_t>(Storage().Count()); }

    // Every line written through the table's write path (the table visual and links run as for "Set
    // Records"); seconds.
    double Write() const {
        TTableStorage& storage = Storage();
        TRecordCache cache(storage.DimensionsCount());
        TStorageDouble doubles[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
        const auto start = TClock::now();
        for (size_t line = 0; line < FLineorder.Lines(); ++line) {
            const double* values = FLineorder.Values(line);
            for (int i = 0; i < 4; ++i) doubles[i].Value = values[i];
            bool isNew = false;
            storage.SetTableRecordCache({FLineorder.Items(line), 4}, doubles, {}, cache, false, isNew);
        }
        storage.Order();
        return Seconds(start);
    }

    bool SetVisual(bool groups) const {
        TStringList lines{u"Set Table Visual"};
        if (groups) lines.insert(lines.end(), FScript.Lines.begin(), FScript.Lines.end());
        THttpCommandStrings output;
        if (!FTable->SetTableVisual(lines, output))
            Fail("Set Table Visual: " + StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false)));
        return Storage().HasVisual() == groups;
    }

    void ClearResults() const {
        TTableStorage& storage = Storage();
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t*, uint32_t record) {
                         storage.SetDoubleValue(record, kTotal, 0);
                         storage.SetStringValue(record, kNote, u"");
                     });
    }

    // "Refresh Records" of the whole table as Sys runs it; seconds.
    double Refresh() const {
        TBenchCommand command(FBench.Shared(), *FBench.Database().Users().FindUser(u"Sys"), {u"TABLE=Lineorder"});
        const auto start = TClock::now();
        TTableRecords(*FTable).RefreshRecords(TRecordRequest::Bind(command), command);
        const double seconds = Seconds(start);
        const std::string expected = "OK|Records=" + std::to_string(Records());
        if (command.Answer() != expected)
            Fail("Refresh Records answered " + command.Answer() + ", expected " + expected);
        return seconds;
    }

    // The two fields by one call of a Lua function per record, written back as the visual writes
    // them; without lua the same walk reading the two inputs only. Seconds.
    double LuaWalk(const TLua* lua, TLua::TState* state) const {
        TTableStorage& storage = Storage();
        TString note;
        double sum = 0;
        const auto start = TClock::now();
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t*, uint32_t record) {
                         const double revenue = storage.DoubleValue(record, 0);
                         const double supplyCost = storage.DoubleValue(record, 1);
                         const double discount = storage.DoubleValue(record, 3);
                         if (lua == nullptr) {
                             sum += revenue + supplyCost + discount;
                             return;
                         }
                         lua->PushValue(state, 1);
                         lua->PushNumber(state, revenue);
                         lua->PushNumber(state, supplyCost);
                         lua->PushNumber(state, discount);
                         lua->Call(state, 3, 2);
                         const double total = lua->ToNumber(state, -2);
                         size_t length = 0;
                         const char* text = lua->ToLString(state, -1, &length);
                         note.assign(text, text + length);  // the texts are ASCII here
                         if (total != storage.DoubleValue(record, kTotal))
                             storage.SetDoubleValue(record, kTotal, total);
                         if (note != storage.StringValue(record, kNote)) storage.SetStringValue(record, kNote, note);
                         lua->SetTop(state, 1);
                     });
        const double seconds = Seconds(start);
        if (sum < 0) std::abort();  // keeps the reading walk
        return seconds;
    }

    // The table visual run on every record in the walk the Lua runs take, so that both sides pay
    // the same walk; seconds.
    double VisualWalk() const {
        TTableStorage& storage = Storage();
        TTableVisual& visual = *storage.Visual();
        const size_t levels = static_cast<size_t>(storage.DimensionsCount());
        const auto start = TClock::now();
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t* items, uint32_t record) {
                         visual.Run(storage, std::span<const int32_t>(items, levels), record, false);
                     });
        return Seconds(start);
    }

    // Empty when every record holds its Total and Note.
    std::string Check() const {
        const TTableStorage& storage = Storage();
        std::string wrong;
        size_t records = 0;
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t*, uint32_t record) {
                         ++records;
                         const double r = storage.DoubleValue(record, 0), s = storage.DoubleValue(record, 1),
                                      d = storage.DoubleValue(record, 3);
                         const double expected = FScript.Total(r, s, d);
                         const TStringView note = FScript.Note(r, s, d);
                         if (wrong.empty() && (storage.DoubleValue(record, kTotal) != expected ||
                                               storage.StringValue(record, kNote) != note))
                             wrong = "record " + std::to_string(record) + " holds Total " +
                                     std::to_string(storage.DoubleValue(record, kTotal)) + ", Note '" +
                                     StrToUtf8(storage.StringValue(record, kNote)) + "', expected " +
                                     std::to_string(expected) + " and '" + StrToUtf8(note) + "'";
                     });
        if (wrong.empty() && records != Records())
            wrong = std::to_string(records) + " records walked of " + std::to_string(Records());
        return wrong;
    }

private:

    const TSsbLineorder& FLineorder;
    const TScript& FScript;
    TBenchDatabase FBench{"bench_visual"};
    std::unique_ptr<TTable> FTable;
};

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) {
    using namespace molvex;
    double scaleFactor = 1;
    int runs = 3;
    std::string_view profile;
    const TScript* script = &kScripts[0];
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--sf="))
            scaleFactor = std::atof(argv[i] + 5);
        else if (argument.starts_with("--runs="))
            runs = std::max(1, std::atoi(argv[i] + 7));
        else if (argument.starts_with("--profile="))
            profile = argument.substr(10);
        else if (argument == "--script=margin")
            script = &kScripts[1];
        else if (argument == "--script=total")
            script = &kScripts[0];
        else
            TVisualWorld::Fail("unknown option " + std::string(argument));
    }
    const TSsbLineorder lineorder(scaleFactor, kSeed);
    TVisualWorld world(lineorder, *script);

    // For a profiler: only the runs of one step, untimed and unchecked beyond their answers.
    if (profile == "write") {
        world.SetVisual(true);
        for (int run = 0; run < runs; ++run) world.Storage().Clear(), world.Write();
        return 0;
    }
    if (profile == "walk" || profile == "walk-current") {
        world.Write();
        world.SetVisual(true);
        for (int run = 0; run < runs; ++run) {
            if (profile == "walk") world.ClearResults();
            world.VisualWalk();
        }
        return 0;
    }
    if (profile == "refresh") {
        world.Write();
        world.SetVisual(true);
        for (int run = 0; run < runs; ++run) world.ClearResults(), world.Refresh();
        return 0;
    }

    TLua lua54, luajit;
    if (!lua54.Open("liblua5.4.so.0", "Lua 5.4")) TVisualWorld::Fail("cannot open liblua5.4.so.0 (liblua5.4-dev)");
    if (!luajit.Open("libluajit-5.1.so.2", "LuaJIT"))
        TVisualWorld::Fail("cannot open libluajit-5.1.so.2 (libluajit-5.1-dev)");

    // The write path, alternating empty visual and groups so that a drift of the machine's speed
    // falls on both.
    double writeEmpty = std::numeric_limits<double>::max(), writeVisual = writeEmpty;
    for (int run = 0; run < runs; ++run) {
        world.Storage().Clear();
        world.SetVisual(false);
        writeEmpty = std::min(writeEmpty, world.Write());
        world.Storage().Clear();
        world.SetVisual(true);
        writeVisual = std::min(writeVisual, world.Write());
        if (const std::string wrong = world.Check(); !wrong.empty()) TVisualWorld::Fail("write: " + wrong);
    }
    const double records = static_cast<double>(world.Records());

    struct TLuaRun {
        TLua* Lua;
        TLua::TState* State;
    };
    std::vector<TLuaRun> luas;
    for (TLua* lua : {&lua54, &luajit}) {
        TLua::TState* state = lua->NewState();
        if (lua->LoadString(state, script->Lua) != 0 || lua->PCall(state, 0, 1) != 0)
            TVisualWorld::Fail(lua->Name + ": the function does not load");
        luas.push_back({lua, state});
    }
    const auto ns = [records](double seconds) { return seconds * 1e9 / records; };
    std::printf("Table visual (%s) %s, %s over %.0f records (SF %g, best of %d):\n", script->Name,
                StrToUtf8(script->Lines[1].substr(10)).c_str(), StrToUtf8(script->Lines[3].substr(10)).c_str(), records,
                scaleFactor, runs);
    bool met = true;
    // Cleared, every run writes both fields of every record; current, the fields already hold what
    // the groups compute, so each run compares and writes nothing (a refresh after a refresh).
    for (const bool clear : {true, false}) {
        const auto prepare = [&] {
            if (clear) world.ClearResults();
        };
        const auto check = [&](const std::string& what) {
            if (const std::string wrong = world.Check(); !wrong.empty()) TVisualWorld::Fail(what + ": " + wrong);
        };
        constexpr double kNone = std::numeric_limits<double>::max();
        double refreshEmpty = kNone, refreshVisual = kNone, walkNull = kNone, walkVisual = kNone;
        std::vector<double> luaSeconds(luas.size(), kNone);
        for (int run = 0; run < runs; ++run) {
            world.SetVisual(false);
            prepare();
            refreshEmpty = std::min(refreshEmpty, world.Refresh());
            prepare();
            walkNull = std::min(walkNull, world.LuaWalk(nullptr, nullptr));
            world.SetVisual(true);
            prepare();
            refreshVisual = std::min(refreshVisual, world.Refresh());
            check("Refresh Records");
            prepare();
            walkVisual = std::min(walkVisual, world.VisualWalk());
            check("visual walk");
            world.SetVisual(false);
            for (size_t lua = 0; lua < luas.size(); ++lua) {
                prepare();
                luaSeconds[lua] = std::min(luaSeconds[lua], world.LuaWalk(luas[lua].Lua, luas[lua].State));
                check(luas[lua].Lua->Name);
            }
        }
        const double visual = ns(refreshVisual - refreshEmpty);
        const double visualInWalk = ns(walkVisual - walkNull);
        std::printf("%s\n", clear ? "  fields cleared before each run (every record written):"
                                  : "  fields already current (compared, nothing written):");
        std::printf("    Refresh Records, empty visual   %8.1f ms  %6.1f ns/record\n", refreshEmpty * 1e3,
                    ns(refreshEmpty));
        std::printf("    Refresh Records, two groups     %8.1f ms  %6.1f ns/record\n", refreshVisual * 1e3,
                    ns(refreshVisual));
        std::printf("    the visual's cost               %8.1f ms  %6.1f ns/record\n",
                    (refreshVisual - refreshEmpty) * 1e3, visual);
        std::printf("    walk reading the inputs only    %8.1f ms  %6.1f ns/record\n", walkNull * 1e3, ns(walkNull));
        std::printf("    walk running the table visual   %8.1f ms  %6.1f ns/record, the visual %5.1f ns/record\n",
                    walkVisual * 1e3, ns(walkVisual), visualInWalk);
        for (size_t lua = 0; lua < luas.size(); ++lua) {
            const TLua& which = *luas[lua].Lua;
            const double cost = ns(luaSeconds[lua] - walkNull);
            const double goal = &which == &lua54 ? kGoalOfLua54 : kGoalOfLuaJit;
            const double ratio = visual / cost;
            met = met && ratio <= goal;
            std::printf("    %-8s walk with one call   %8.1f ms  %6.1f ns/record, call and writes %5.1f ns/record\n",
                        which.Name.c_str(), luaSeconds[lua] * 1e3, ns(luaSeconds[lua]), cost);
            std::printf("             visual/%s: in Refresh Records %.2f, in the same walk %.2f (goal <= %.1f)\n",
                        which.Name.c_str(), ratio, visualInWalk / cost, goal);
        }
    }
    for (TLuaRun& lua : luas) lua.Lua->Close(lua.State);

    const double writeRate = writeEmpty / writeVisual;
    met = met && writeRate >= kGoalWriteRate;
    std::printf("Write path (Set Records' per record write) of %zu lines:\n", lineorder.Lines());
    std::printf("  empty visual %7.2f M lines/s, two groups %7.2f M lines/s: %.2f of the rate (goal >= %.2f)\n",
                static_cast<double>(lineorder.Lines()) / writeEmpty / 1e6,
                static_cast<double>(lineorder.Lines()) / writeVisual / 1e6, writeRate, kGoalWriteRate);
    std::printf("Checked: every record's Total and Note after each run. Goals %s.\n", met ? "met" : "NOT met");
    return 0;
}
