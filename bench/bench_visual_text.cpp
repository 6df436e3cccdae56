// A table visual of text functions against Lua 5.4 (and LuaJIT, for information) computing the same
// fields, and the visual's RegEx against a direct loop of pcre2_match. One table keyed by one
// dimension of --records items, one record per item, whose String Note holds about 25 ASCII
// characters of pseudo-random words from a fixed seed (some with digits, many with an "a"), with
// the calculated fields of the three groups
//
//   Result = Concat(UpperCase(Copy(Field(Note), 1, 3)), "-", Replace(Field(Note), "a", "b"))
//   Length = Length(Field(Note))
//   Match  = RegEx(Field(Note), "[0-9]+", "0")
//
// Measured, each the best of --runs (3), once with the three fields cleared (untimed) before each
// run so that every run writes them, and once with the fields already current:
// - the table visual run on every record in a walk of the storage; its cost per record is that walk
//   less the same walk reading Note only;
// - Lua 5.4 and LuaJIT (Debian's shared libraries, opened at run time) computing the three fields by
//   one call of a Lua function per record from C with Note as a Lua string,
//     string.upper(string.sub(n, 1, 3)) .. "-" .. (string.gsub(n, "a", "b")), #n,
//     string.match(n, "%d+") or ""
//   the results written back as the visual writes them (UTF-16 texts, only where they changed); its
//   cost per record is that walk less the reading walk;
// - a visual of the group Match alone against a walk calling pcre2_match (16 bit, the pattern
//   compiled once with the visual's default options, one match block reused) that copies the whole
//   match into a text and writes it back as the visual does.
// Goals: the three-group visual's cost per record at most 1.0 of Lua 5.4's; the RegEx visual's at
// most 1.5 of the direct pcre2_match loop's. "Goals met." or "Goals NOT met." ends the output; the
// exit code is 0 either way.
//
// Checked after every run: each record's Result, Length and Match equal what plain C++ computes from
// its Note (the first three characters upper-cased, "-", the note with every "a" made "b"; its
// length; its first run of digits or ""). A failed check shows the record and exits with 1.
//
//   bench_visual_text [--records=1000000] [--runs=3] [--profile=visual|regex]
//
// --profile runs only the visual walks of the three groups (visual) or of Match alone (regex), the
// fields cleared before each, for a profiler.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BenchDatabase.h"
#include "BenchLua.h"
#include "database/Database.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "storage/RecordCache.h"

namespace molvex {
namespace {

using bench::TBenchDatabase;
using bench::TLua;
using TClock = std::chrono::steady_clock;

constexpr uint64_t kSeed = 20240611;
// The String fields Note, Result and Match and the Double Length, in the order the table makes them.
constexpr int32_t kNote = 0;
constexpr int32_t kResult = 1;
constexpr int32_t kMatch = 2;
constexpr int32_t kLength = 0;
constexpr double kGoalOfLua54 = 1.0;
constexpr double kGoalOfPcre2 = 1.5;

const TStringList kThreeGroups = {
    u"GROUP=Result", u"GROUPTEXT=Concat(UpperCase(Copy(Field(Note), 1, 3)), \"-\", Replace(Field(Note), \"a\", \"b\"))",
    u"GROUP=Length", u"GROUPTEXT=Length(Field(Note))",
    u"GROUP=Match",  u"GROUPTEXT=RegEx(Field(Note), \"[0-9]+\", \"0\")"};
const TStringList kMatchGroup = {kThreeGroups[4], kThreeGroups[5]};

// The three fields as one Lua function of the note; gsub's count is dropped by the parentheses.
constexpr const char* kLuaFunction =
    "return function(n) return string.upper(string.sub(n, 1, 3)) .. '-' .. (string.gsub(n, 'a', 'b')), #n, "
    "string.match(n, '%d+') or '' end";

// The visual's RegEx compiles with these when its options are empty (UtilString's RegexFlags).
constexpr uint32_t kRegexFlags = PCRE2_MULTILINE | PCRE2_DOTALL | PCRE2_EXTENDED;

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

[[noreturn]] void Fail(const std::string& text) {
    std::fprintf(stderr, "bench_visual_text: %s\n", text.c_str());
    std::exit(1);
}

// Deterministic notes of about 25 characters: words of a small vocabulary, many with an "a", mixed
// with numbers and codes such as "a12", so that Replace and RegEx have work and some notes hold no
// digit at all.
class TNotes {
public:
    explicit TNotes(uint64_t seed) : FState(seed) {}

    TString Next() {
        static constexpr const char* kWords[] = {"order", "batch",  "ready", "cargo", "pallet", "crate", "bay",
                                                 "alpha", "parcel", "late",  "sent",  "hold",   "dock",  "van",
                                                 "check", "stack",  "box",   "lane",  "quay",   "tray"};
        std::string note;
        while (note.size() < 23) {
            if (!note.empty()) note += ' ';
            const uint64_t r = Random();
            switch (r % 10) {
                case 0:
                case 1:
                case 2:  // a number of one to four digits
                    note += std::to_string((r >> 8) % Power10(1 + (r >> 32) % 4));
                    break;
                case 3:  // a code: one letter and digits
                    note += static_cast<char>('a' + (r >> 8) % 3);
                    note += std::to_string((r >> 16) % 100);
                    break;
                default:
                    note += kWords[(r >> 8) % std::size(kWords)];
            }
        }
        return TString(note.begin(), note.end());
    }

private:
    static uint64_t Power10(uint64_t n) { return n == 1 ? 10 : n == 2 ? 100 : n == 3 ? 1000 : 10000; }
    // splitmix64
    uint64_t Random() {
        uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t FState;
};

// What the three fields must hold for a note, computed plainly.
struct TExpected {
    TString Result;
    double Length = 0;
    TString Match;
};
TExpected Expect(TStringView note) {
    TExpected expected;
    for (size_t i = 0; i < std::min<size_t>(3, note.size()); ++i)
        expected.Result += note[i] >= u'a' && note[i] <= u'z' ? static_cast<char16_t>(note[i] - 32) : note[i];
    expected.Result += u'-';
    for (const char16_t c : note) expected.Result += c == u'a' ? u'b' : c;
    expected.Length = static_cast<double>(note.size());
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto first = std::find_if(note.begin(), note.end(), digit);
    expected.Match.assign(first, std::find_if_not(first, note.end(), digit));
    return expected;
}

// The direct use of PCRE2 the visual's RegEx is measured against: compiled once, one match block.
class TDirectRegex {
public:
    explicit TDirectRegex(std::u16string_view pattern) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), kRegexFlags, &error,
                              &offset, nullptr);
        if (FCode == nullptr) Fail("pcre2_compile failed");
        FData = pcre2_match_data_create_from_pattern(FCode, nullptr);
    }
    ~TDirectRegex() {
        pcre2_match_data_free(FData);
        pcre2_code_free(FCode);
    }
    TDirectRegex(const TDirectRegex&) = delete;
    TDirectRegex& operator=(const TDirectRegex&) = delete;

    // The whole first match in target, or "" when there is none.
    void Match(TStringView subject, TString& target) const {
        const int rc =
            pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, FData, nullptr);
        if (rc < 0) {
            target.clear();
            return;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(FData);
        target.assign(subject.substr(ov[0], ov[1] - ov[0]));
    }

private:
    pcre2_code* FCode = nullptr;
    pcre2_match_data* FData = nullptr;
};

// The table Notes of one dimension and its database.
class TTextWorld {
public:
    explicit TTextWorld(int32_t records) {
        TDimension& key = FBench.AddDimension(u"Key", "K", 1, records);
        FTable = std::make_unique<TTable>(FBench.Database());
        FTable->SetName(u"Notes");
        THttpCommandStrings output;
        int32_t added = 0;
        if (!FTable->CreateDimensions({&key}, output, added) ||
            !FTable->CreateStrings({u"Note,Result,Match"}, output, added) ||
            !FTable->CreateDoubles({u"Length"}, output, added))
            Fail("Create Table: " + StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false)));
        Write(records);
    }

    TTableStorage& Storage() const { return FTable->Storage(); }
    size_t Records() const { return static_cast<size_t>(Storage().Count()); }

    // Replaces the table visual (no lines: an empty one), which computes every record once.
    void SetVisual(const TStringList& groups) const {
        TStringList lines{u"Set Table Visual"};
        lines.insert(lines.end(), groups.begin(), groups.end());
        THttpCommandStrings output;
        if (!FTable->SetTableVisual(lines, output) || Storage().HasVisual() == groups.empty())
            Fail("Set Table Visual: " + StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false)));
    }

    void ClearResults() const {
        TTableStorage& storage = Storage();
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t*, uint32_t record) {
                         storage.SetStringValue(record, kResult, u"");
                         storage.SetStringValue(record, kMatch, u"");
                         storage.SetDoubleValue(record, kLength, 0);
                     });
    }

    // The walk every measured loop takes, reading Note only; seconds.
    double ReadWalk() const {
        TTableStorage& storage = Storage();
        size_t sum = 0;
        const auto start = TClock::now();
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t*, uint32_t record) { sum += storage.StringValue(record, kNote).size(); });
        const double seconds = Seconds(start);
        if (sum == 0) std::abort();  // keeps the reading walk
        return seconds;
    }

    // The table visual run on every record; seconds.
    double VisualWalk() const {
        TTableStorage& storage = Storage();
        TTableVisual& visual = *storage.Visual();
        const auto start = TClock::now();
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t* items, uint32_t record) {
                         visual.Run(storage, std::span<const int32_t>(items, 1), record, false);
                     });
        return Seconds(start);
    }

    // The three fields by one call of the Lua function (at stack index 1) per record, written back
    // as the visual writes them; seconds.
    double LuaWalk(const TLua& lua, TLua::TState* state) const {
        TTableStorage& storage = Storage();
        std::string note;
        TString text;
        const auto start = TClock::now();
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t*, uint32_t record) {
                         const TString& stored = storage.StringValue(record, kNote);
                         note.assign(stored.begin(), stored.end());  // the notes are ASCII
                         lua.PushValue(state, 1);
                         lua.PushLString(state, note.data(), note.size());
                         lua.Call(state, 1, 3);
                         const auto store = [&](int index, int32_t field) {
                             size_t length = 0;
                             const char* result = lua.ToLString(state, index, &length);
                             text.assign(result, result + length);
                             if (text != storage.StringValue(record, field))
                                 storage.SetStringValue(record, field, text);
                         };
                         store(-3, kResult);
                         const double length = lua.ToNumber(state, -2);
                         if (length != storage.DoubleValue(record, kLength))
                             storage.SetDoubleValue(record, kLength, length);
                         store(-1, kMatch);
                         lua.SetTop(state, 1);
                     });
        return Seconds(start);
    }

    // Match by pcre2_match directly, written back as the visual writes it; seconds.
    double Pcre2Walk(const TDirectRegex& regex) const {
        TTableStorage& storage = Storage();
        TString match;
        const auto start = TClock::now();
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t*, uint32_t record) {
                         regex.Match(storage.StringValue(record, kNote), match);
                         if (match != storage.StringValue(record, kMatch))
                             storage.SetStringValue(record, kMatch, match);
                     });
        return Seconds(start);
    }

    // Empty when every record holds its three fields (Match only unless all).
    std::string Check(bool all) const {
        const TTableStorage& storage = Storage();
        std::string wrong;
        size_t records = 0;
        storage.Walk(
            [](int32_t, int32_t) { return true; },
            [&](const int32_t*, uint32_t record) {
                ++records;
                if (!wrong.empty()) return;
                const TString& note = storage.StringValue(record, kNote);
                const TExpected expected = Expect(note);
                const TString& result = storage.StringValue(record, kResult);
                const double length = storage.DoubleValue(record, kLength);
                const TString& match = storage.StringValue(record, kMatch);
                if (match != expected.Match || (all && (result != expected.Result || length != expected.Length)))
                    wrong = "record " + std::to_string(record) + " of Note '" + StrToUtf8(note) + "' holds Result '" +
                            StrToUtf8(result) + "', Length " + std::to_string(length) + ", Match '" + StrToUtf8(match) +
                            "', expected '" + StrToUtf8(expected.Result) + "', " + std::to_string(expected.Length) +
                            ", '" + StrToUtf8(expected.Match) + "'";
            });
        if (wrong.empty() && records != Records())
            wrong = std::to_string(records) + " records walked of " + std::to_string(Records());
        return wrong;
    }

private:

    // One record per item with its Note, the visual empty.
    void Write(int32_t records) const {
        TTableStorage& storage = Storage();
        TRecordCache cache(storage.DimensionsCount());
        TNotes notes(kSeed);
        TStorageString note[1] = {{kNote, {}}};
        for (int32_t item = 1; item <= records; ++item) {
            note[0].Value = notes.Next();
            bool isNew = false;
            storage.SetTableRecordCache({&item, 1}, {}, note, cache, false, isNew);
        }
        storage.Order();
        if (Records() != static_cast<size_t>(records))
            Fail(std::to_string(Records()) + " records written of " + std::to_string(records));
    }

    TBenchDatabase FBench{"bench_visual_text"};
    std::unique_ptr<TTable> FTable;
};

constexpr double kNone = std::numeric_limits<double>::max();

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) {
    using namespace molvex;
    int32_t records = 1000000;
    int runs = 3;
    std::string_view profile;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--records="))
            records = std::max(1, std::atoi(argv[i] + 10));
        else if (argument.starts_with("--runs="))
            runs = std::max(1, std::atoi(argv[i] + 7));
        else if (argument == "--profile=visual" || argument == "--profile=regex")
            profile = argument.substr(10);
        else
            Fail("unknown option " + std::string(argument));
    }
    TTextWorld world(records);

    // For a profiler: only the visual walks of one script, checked once at the end.
    if (!profile.empty()) {
        world.SetVisual(profile == "visual" ? kThreeGroups : kMatchGroup);
        for (int run = 0; run < runs; ++run) world.ClearResults(), world.VisualWalk();
        if (const std::string wrong = world.Check(profile == "visual"); !wrong.empty()) Fail(wrong);
        return 0;
    }

    TLua lua54, luajit;
    if (!lua54.Open("liblua5.4.so.0", "Lua 5.4")) Fail("cannot open liblua5.4.so.0 (liblua5.4-dev)");
    if (!luajit.Open("libluajit-5.1.so.2", "LuaJIT")) Fail("cannot open libluajit-5.1.so.2 (libluajit-5.1-dev)");
    struct TLuaRun {
        TLua* Lua;
        TLua::TState* State;
    };
    std::vector<TLuaRun> luas;
    for (TLua* lua : {&lua54, &luajit}) {
        TLua::TState* state = lua->NewState();
        lua->OpenLibs(state);
        if (lua->LoadString(state, kLuaFunction) != 0 || lua->PCall(state, 0, 1) != 0)
            Fail(lua->Name + ": the function does not load");
        luas.push_back({lua, state});
    }
    const TDirectRegex regex(u"[0-9]+");

    const double count = static_cast<double>(world.Records());
    const auto ns = [count](double seconds) { return seconds * 1e9 / count; };
    const auto check = [&](const std::string& what, bool all) {
        if (const std::string wrong = world.Check(all); !wrong.empty()) Fail(what + ": " + wrong);
    };
    const auto line = [&](const char* what, double seconds) {
        std::printf("    %-34s %8.1f ms  %6.1f ns/record\n", what, seconds * 1e3, ns(seconds));
    };
    size_t characters = 0, withDigits = 0;
    world.Storage().Walk([](int32_t, int32_t) { return true; },
                         [&](const int32_t*, uint32_t record) {
                             const TString& note = world.Storage().StringValue(record, kNote);
                             characters += note.size();
                             withDigits += !Expect(note).Match.empty();
                         });
    std::printf("Notes of %.0f records, %.1f characters on average, %.0f%% with a digit (best of %d runs).\n", count,
                static_cast<double>(characters) / count, 100.0 * static_cast<double>(withDigits) / count, runs);
    std::printf("The visual's groups:\n");
    for (size_t i = 1; i < kThreeGroups.size(); i += 2)
        std::printf("  %s = %s\n", StrToUtf8(kThreeGroups[i - 1].substr(6)).c_str(),
                    StrToUtf8(kThreeGroups[i].substr(10)).c_str());
    bool met = true;

    // Cleared, every run writes the fields of every record; current, the fields already hold what
    // is computed, so each run compares and writes nothing.
    std::printf("The three groups beside one Lua call per record:\n");
    for (const bool clear : {true, false}) {
        const auto prepare = [&] {
            if (clear) world.ClearResults();
        };
        double read = kNone, visual = kNone;
        std::vector<double> lua(luas.size(), kNone);
        for (int run = 0; run < runs; ++run) {
            world.SetVisual(kThreeGroups);
            prepare();
            read = std::min(read, world.ReadWalk());
            prepare();
            visual = std::min(visual, world.VisualWalk());
            check("visual walk", true);
            // Without the visual, so that nothing but the Lua walk writes the fields.
            world.SetVisual({});
            for (size_t i = 0; i < luas.size(); ++i) {
                prepare();
                lua[i] = std::min(lua[i], world.LuaWalk(*luas[i].Lua, luas[i].State));
                check(luas[i].Lua->Name, true);
            }
        }
        const double visualCost = ns(visual - read);
        std::printf("  %s\n", clear ? "fields cleared before each run (every record written):"
                                    : "fields already current (compared, nothing written):");
        line("walk reading Note only", read);
        line("walk running the table visual", visual);
        std::printf("      the visual's cost %6.1f ns/record\n", visualCost);
        for (size_t i = 0; i < luas.size(); ++i) {
            const std::string what = luas[i].Lua->Name + " walk, one call per record";
            line(what.c_str(), lua[i]);
            const double cost = ns(lua[i] - read);
            const bool goal = luas[i].Lua == &lua54;
            if (goal) met = met && visualCost <= kGoalOfLua54 * cost;
            std::printf("      %s's cost %6.1f ns/record; visual/%s %.2f%s\n", luas[i].Lua->Name.c_str(), cost,
                        luas[i].Lua->Name.c_str(), visualCost / cost, goal ? " (goal <= 1.0)" : " (for information)");
        }
    }

    std::printf("RegEx alone (Match) beside pcre2_match called directly:\n");
    world.SetVisual(kMatchGroup);
    for (const bool clear : {true, false}) {
        const auto prepare = [&] {
            if (clear) world.ClearResults();
        };
        double read = kNone, visual = kNone, direct = kNone;
        for (int run = 0; run < runs; ++run) {
            prepare();
            read = std::min(read, world.ReadWalk());
            prepare();
            visual = std::min(visual, world.VisualWalk());
            check("RegEx visual walk", false);
            prepare();
            direct = std::min(direct, world.Pcre2Walk(regex));
            check("pcre2_match walk", false);
        }
        const double visualCost = ns(visual - read), directCost = ns(direct - read);
        met = met && visualCost <= kGoalOfPcre2 * directCost;
        std::printf("  %s\n", clear ? "Match cleared before each run (every record written):"
                                    : "Match already current (compared, nothing written):");
        line("walk reading Note only", read);
        line("walk running the RegEx visual", visual);
        line("walk calling pcre2_match", direct);
        std::printf("      costs %6.1f and %6.1f ns/record; visual/pcre2_match %.2f (goal <= 1.5), whole walks %.2f\n",
                    visualCost, directCost, visualCost / directCost, visual / direct);
    }
    for (TLuaRun& lua : luas) lua.Lua->Close(lua.State);

    std::printf("Checked: every record's Result, Length and Match (Match alone for RegEx) after each run.\n");
    std::printf("Goals %s.\n", met ? "met" : "NOT met");
    return 0;
}
