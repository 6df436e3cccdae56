// "Consolidate Formula" of a profit-and-loss formula beside the plain "Consolidate Records" of the
// same accounts and columns. The table Ledger is keyed by Account (2,000 items), the database's
// fixed Month dimension (60 months, 2021 to 2025) and CostCentre (50 items), every combination
// holding one Double Amount: 6,000,000 records. The formula PL of Account holds every account as an
// item row, then 300 sums in 6 levels (the first over ranges and lists of accounts, each further one
// over sums of the level below and an account, with factors), then 50 expression sums over Item,
// Sum, NullDiv and Percent. Both requests ask one GROUPSUM column per year, as a formula groups by
// its rows only; both run the whole request as the table's query front runs it (parameters, plan,
// consolidation and the JSON answer), sequentially (PARALLEL=FALSE) and with the server's threads
// per query (8 unless --threads says otherwise).
//
// Measured: the median of 5 runs (--runs) of each, and the formula's time as a multiple of the plain
// consolidation's. Goal: at most 1.5 times, sequential and parallel.
//
// Every answer is checked: the runs of one request answer identically, the parallel answers equal
// the sequential ones, every item row of the formula equals the plain row of its account, and every
// sum of the first level equals its factor times the plain rows of its accounts. Amounts are
// multiples of 1/8, so every sum is exact in any order. A failed check exits with 1.
#include <stdlib.h>

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchCommand.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/formulas/Formula.h"
#include "model/formulas/FormulaList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/RecordRequest.h"
#include "model/tables/query/TableQueries.h"
#include "security/UserList.h"
#include "storage/RecordCache.h"

namespace molvex {
namespace {

using TClock = std::chrono::steady_clock;

constexpr int32_t kAccounts = 2000;
constexpr int32_t kCentres = 50;
constexpr int32_t kFirstYear = 2021;
constexpr int32_t kYears = 5;
constexpr int32_t kMonths = kYears * 12;
constexpr int64_t kRecords = int64_t{kAccounts} * kMonths * kCentres;
constexpr int32_t kLevels = 6;
constexpr int32_t kSumsPerLevel = 50;
constexpr int32_t kExpressions = 50;
// The accounts each first-level sum reads.
constexpr int32_t kAccountsPerSum = kAccounts / kSumsPerLevel;
// The names one call of Item reads.
constexpr int32_t kNamesPerCall = 20;
constexpr double kGoalRatio = 1.5;

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

TString Padded(const char* prefix, int32_t index, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%0*d", prefix, width, index);
    return Utf8ToStr(text);
}
TString AccountName(int32_t account) { return Padded("A", account, 4); }
TString SumName(int32_t level, int32_t index) { return Padded(("L" + std::to_string(level) + "S").c_str(), index, 2); }
TString Quoted(const TString& name) { return u"\"" + name + u"\""; }

// Never zero (so every record holds a value) and a multiple of 1/8 (so sums are exact).
double Amount(int32_t account, int32_t month, int32_t centre) {
    return (static_cast<double>((account * 131 + month * 17 + centre * 7) % 1000) - 400.5) * 0.25;
}

// The factor of a first-level sum, which the check applies too.
double FirstLevelFactor(int32_t index) {
    static constexpr double factors[] = {1, -1, 0.5, 2};
    return factors[index % 4];
}

// Threads per query, as the server's setting gives them to every request.
class TBenchHost : public TCommandHost {
public:
    explicit TBenchHost(int32_t threads) : FThreads(threads) {}
    TServerFacts ServerFacts() const override {
        TServerFacts facts;
        facts.DataServiceMaxThreadsPerQuery = FThreads;
        return facts;
    }

private:
    int32_t FThreads;
};


// The database with the dimensions Account and CostCentre, the formula PL and the table Ledger.
class TFormulaWorld {
public:
    TFormulaWorld() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_formula-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        FDirectory = pattern;
        FDatabase->SetDirectory(Utf8ToStr(FDirectory.string()));
        FAccount = &AddDimension(u"Account", "A", 4, kAccounts);
        TDimension& centre = AddDimension(u"CostCentre", "C", 2, kCentres);
        TDimension& month = *FDatabase->Dimensions().MonthDimension();
        FTable = std::make_unique<TTable>(*FDatabase);
        THttpCommandStrings output;
        int32_t added = 0;
        if (!FTable->CreateDimensions({FAccount, &month, &centre}, output, added) ||
            !FTable->CreateDoubles({u"Amount"}, output, added)) {
            std::fprintf(stderr, "Create Table failed: %s\n",
                         StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false)).c_str());
            std::abort();
        }
        FAccounts = Numbers(*FAccount);
        FCentres = Numbers(centre);
        for (int32_t m = 0; m < kMonths; ++m) {
            const int32_t number = (kFirstYear + m / 12) * 100 + m % 12 + 1;
            if (month.Items().FindItem(number) == nullptr) {
                std::fprintf(stderr, "No month %d.\n", number);
                std::abort();
            }
            FMonths.push_back(number);
        }
        BuildFormula();
    }
    ~TFormulaWorld() {
        FTable.reset();
        FDatabase.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FDirectory, ignored);
    }

    // Every record in key order; the seconds taken.
    double Fill() const {
        const auto start = TClock::now();
        TTableStorage& storage = FTable->Storage();
        TRecordCache cache(storage.DimensionsCount());
        std::vector<int32_t> key(3);
        TStorageDouble amount{0, 0};
        for (int32_t a = 0; a < kAccounts; ++a)
            for (int32_t m = 0; m < kMonths; ++m)
                for (int32_t c = 0; c < kCentres; ++c) {
                    key[0] = FAccounts[static_cast<size_t>(a)];
                    key[1] = FMonths[static_cast<size_t>(m)];
                    key[2] = FCentres[static_cast<size_t>(c)];
                    amount.Value = Amount(a, m, c);
                    bool isNew = false;
                    storage.SetRecordCache(key, {&amount, 1}, {}, cache, false, isNew);
                }
        storage.Order();
        return Seconds(start);
    }
    int64_t Count() const { return FTable->Storage().Count(); }

    // The whole request as Sys, an administrator, asks it: its JSON answer, or the output lines
    // when it fails.
    std::string Ask(bool formula, bool parallel, double& seconds) const {
        TStringList input{u"TABLE=Ledger", formula ? u"FORMULA=[Account].[PL]" : u"DIMENSION=Account"};
        for (int32_t year = kFirstYear; year < kFirstYear + kYears; ++year) {
            const TString name = IntToStr(year);
            input.push_back(u"GROUPSUM=[Amount].[" + name + u"],[0].[None],[Year].[" + name + u"]");
        }
        if (!parallel) input.push_back(u"PARALLEL=FALSE");
        TBenchCommand command(FDatabase, Sys(), std::move(input));
        const auto start = TClock::now();
        TTableQueries queries(*FTable);
        const TRecordRequest request = TRecordRequest::Bind(command);
        if (formula)
            queries.ConsolidateFormula(request, command);
        else
            queries.ConsolidateRecords(request, command);
        std::string json = command.JsonAnswer();
        seconds = Seconds(start);
        return json;
    }

private:
    TUser& Sys() const { return *FDatabase->Users().FindUser(u"Sys"); }

    // Items numbered in name order from 1, made as a load makes them.
    TDimension& AddDimension(const TString& name, const char* prefix, int width, int32_t count) {
        auto dimension = std::make_unique<TDimension>(FDatabase.get(), TDimensionKind::dkDefault, 32768);
        dimension->SetName(name);
        auto& made = static_cast<TDimension&>(FDatabase->Dimensions().InsertIdentifier(std::move(dimension)));
        TItemList& items = made.Items();
        items.Init(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            auto item = std::make_unique<TItem>(&made);
            item->SetNumber(1 + i);
            item->SetName(Padded(prefix, i, width));
            items.SetIdentifier(std::move(item), static_cast<size_t>(i));
        }
        items.SortNames();
        return made;
    }
    static std::vector<int32_t> Numbers(TDimension& dimension) {
        std::vector<int32_t> numbers;
        for (size_t i = 0; i < dimension.Items().Count(); ++i) numbers.push_back(dimension.Items().Item(i).Number());
        return numbers;
    }

    void Formula(void (TFormula::*operation)(TDataCommand&), TStringList input) const {
        input.insert(input.begin(), u"Formula=PL");
        TBenchCommand command(FDatabase, Sys(), std::move(input));
        (FAccount->Formulas().FindName(u"PL")->*operation)(command);
        const std::string answer = command.OutputAnswer();
        if (answer.find("Error") != std::string::npos) {
            std::fprintf(stderr, "Building the formula failed: %s\n", answer.c_str());
            std::abort();
        }
    }
    void Sum(const TString& name, const TString& expression, double factor) const {
        Formula(&TFormula::CreateFormulaSum, {u"Sum=" + name, u"Input=" + expression, u"Factor=" + FloatToStr(factor)});
    }

    // Every account, then the levels bottom up (a sum reads only the sums before it), then the
    // expressions over all levels.
    void BuildFormula() const {
        TStringList input{u"Formula=PL"};
        TBenchCommand create(FDatabase, Sys(), std::move(input));
        if (FAccount->Formulas().CreateFormula(create) == nullptr) {
            std::fprintf(stderr, "Create Formula failed: %s\n", create.OutputAnswer().c_str());
            std::abort();
        }
        TString items;
        for (int32_t a = 0; a < kAccounts; ++a) items += (a ? u",[" : u"[") + AccountName(a) + u"]";
        Formula(&TFormula::CreateFormulaItem, {u"Item=" + items});
        // The first level: a range of accounts or the list of them, alternately.
        for (int32_t s = 0; s < kSumsPerLevel; ++s) {
            const int32_t first = s * kAccountsPerSum;
            TString expression;
            if (s % 2 == 0) {
                expression = u"ItemRange(" + Quoted(AccountName(first)) + u"," +
                             Quoted(AccountName(first + kAccountsPerSum - 1)) + u")";
            } else {
                // An expression's value stack holds 32 entries, so a long list is read in parts.
                for (int32_t a = first; a < first + kAccountsPerSum; ++a) {
                    if ((a - first) % kNamesPerCall == 0)
                        expression += (a == first ? u"Item(" : u") + Item(");
                    else
                        expression += u",";
                    expression += Quoted(AccountName(a));
                }
                expression += u")";
            }
            Sum(SumName(1, s), expression, FirstLevelFactor(s));
        }
        // Each further level: three sums of the level below and one account.
        for (int32_t level = 2; level <= kLevels; ++level)
            for (int32_t s = 0; s < kSumsPerLevel; ++s) {
                const TString expression = u"Sum(" + Quoted(SumName(level - 1, s)) + u"," +
                                           Quoted(SumName(level - 1, (s + 1) % kSumsPerLevel)) + u") - Sum(" +
                                           Quoted(SumName(level - 1, (s + 7) % kSumsPerLevel)) + u") * 0.5 + Item(" +
                                           Quoted(AccountName((s * 37 + level * 11) % kAccounts)) + u")";
                Sum(SumName(level, s), expression, s % 3 == 0 ? -1.0 : 1.0);
            }
        // Ratios, shares and margins across the levels.
        for (int32_t e = 0; e < kExpressions; ++e) {
            const TString top = Quoted(SumName(kLevels, e));
            const TString lower = Quoted(SumName(1 + e % (kLevels - 1), (e * 13) % kSumsPerLevel));
            const TString account = Quoted(AccountName((e * 41 + 3) % kAccounts));
            const TString expression = u"NullDiv(Sum(" + top + u"), Sum(" + lower + u")) * 100 + Percent(Sum(" + lower +
                                       u"), Item(" + account + u")) + Item(" + account + u") - Sum(" + lower + u")";
            Sum(Padded("E", e, 2), expression, 1.0);
        }
    }

    std::filesystem::path FDirectory;
    std::shared_ptr<TDatabase> FDatabase = std::make_shared<TDatabase>(0.0, 1);
    TDimension* FAccount = nullptr;
    std::unique_ptr<TTable> FTable;
    std::vector<int32_t> FAccounts;
    std::vector<int32_t> FMonths;
    std::vector<int32_t> FCentres;
};

// ---- Checking -----------------------------------------------------------------------------------

using TRow = std::vector<double>;

// The records of an answer, by their name columns: the plain rows by account, the formula's by
// kind and name ("Item A0001", "Sum L1S01").
bool ReadRows(const std::string& json, bool formula, std::map<std::string, TRow>& rows, std::string& error) {
    boost::system::error_code code;
    const boost::json::value answer = boost::json::parse(json, code);
    const boost::json::object* object = code ? nullptr : answer.if_object();
    const boost::json::object* result = nullptr;
    if (object != nullptr && object->contains("result")) result = object->at("result").if_object();
    if (result == nullptr || !result->contains("records")) {
        error = "no records in " + json.substr(0, 400);
        return false;
    }
    const size_t names = formula ? 2 : 1;
    for (const boost::json::value& record : result->at("records").as_array()) {
        const boost::json::array& columns = record.as_array();
        std::string name;
        for (size_t column = 0; column < names; ++column)
            name += (column ? " " : "") + std::string(columns[column].as_string());
        TRow values;
        for (size_t column = names; column < columns.size(); ++column)
            values.push_back(columns[column].to_number<double>());
        if (values.size() != kYears) {
            error = "row " + name + " has " + std::to_string(values.size()) + " values";
            return false;
        }
        rows[name] = std::move(values);
    }
    return true;
}

std::string Show(const TRow& row) {
    std::string text;
    for (double value : row) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

// Empty when the formula's item rows are the plain rows and its first-level sums add them up.
std::string CheckFormula(const std::string& formulaJson, const std::string& plainJson) {
    std::map<std::string, TRow> formula, plain;
    std::string error;
    if (!ReadRows(formulaJson, true, formula, error) || !ReadRows(plainJson, false, plain, error)) return error;
    if (plain.size() != kAccounts) return "the plain consolidation has " + std::to_string(plain.size()) + " rows";
    const size_t expectedRows = kAccounts + kLevels * kSumsPerLevel + kExpressions;
    if (formula.size() != expectedRows)
        return "the formula has " + std::to_string(formula.size()) + " rows, expected " + std::to_string(expectedRows);
    for (const auto& [account, row] : plain) {
        const auto found = formula.find("Item " + account);
        if (found == formula.end()) return "the formula has no row of " + account;
        if (found->second != row) return account + ": formula " + Show(found->second) + ", plain " + Show(row);
    }
    for (int32_t s = 0; s < kSumsPerLevel; ++s) {
        TRow expected(kYears, 0.0);
        for (int32_t a = s * kAccountsPerSum; a < (s + 1) * kAccountsPerSum; ++a)
            for (size_t year = 0; year < expected.size(); ++year)
                expected[year] += plain.at(StrToUtf8(AccountName(a)))[year];
        for (double& value : expected) value *= FirstLevelFactor(s);
        const std::string name = "Sum " + StrToUtf8(SumName(1, s));
        const auto found = formula.find(name);
        if (found == formula.end()) return "the formula has no row " + name;
        if (found->second != expected) return name + ": " + Show(found->second) + ", expected " + Show(expected);
    }
    return {};
}

// The fields and records of a JSON answer, without its statistic (which tells a parallel run).
std::string Records(const std::string& json) { return json.substr(0, json.find("\"statistic\":")); }

struct TMeasure {
    std::string Json;
    double Median = 0;
    std::string Error;
};

// The median of the runs; an error when a run answers otherwise than the first.
TMeasure Measure(const TFormulaWorld& world, bool formula, bool parallel, int32_t runs) {
    TMeasure measure;
    std::vector<double> seconds;
    for (int32_t run = 0; run < runs; ++run) {
        double taken = 0;
        std::string json = world.Ask(formula, parallel, taken);
        seconds.push_back(taken);
        if (run == 0) {
            measure.Json = std::move(json);
        } else if (Records(json) != Records(measure.Json)) {
            measure.Error = "run " + std::to_string(run + 1) + " answered otherwise than the first";
            return measure;
        }
    }
    std::sort(seconds.begin(), seconds.end());
    measure.Median = seconds[seconds.size() / 2];
    return measure;
}

struct TOptions {
    int32_t Runs = 5;
    int32_t Threads = 8;
};

bool ReadOptions(int argc, char** argv, TOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string text = argv[i];
        if (text.rfind("--runs=", 0) == 0) {
            options.Runs = std::atoi(text.c_str() + 7);
        } else if (text.rfind("--threads=", 0) == 0) {
            options.Threads = std::atoi(text.c_str() + 10);
        } else {
            std::fprintf(stderr, "usage: bench_formula [--runs=<5>] [--threads=<8>]\n");
            return false;
        }
    }
    return options.Runs > 0 && options.Threads > 0;
}

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) {
    using namespace molvex;
    TOptions options;
    if (!ReadOptions(argc, argv, options)) return 2;
    SetCommandHost(std::make_shared<TBenchHost>(options.Threads));

    TFormulaWorld world;
    const double fill = world.Fill();
    if (world.Count() != kRecords) {
        std::printf("FAILED: the table holds %lld records, expected %lld\n", static_cast<long long>(world.Count()),
                    static_cast<long long>(kRecords));
        return 1;
    }
    std::printf(
        "Consolidate Formula against Consolidate Records: %lld records (Account %d x Month %d x CostCentre "
        "%d), filled in %.1f s;\nthe formula PL: %d items, %d sums in %d levels, %d expressions; one GROUPSUM "
        "column per year (%d); median of %d runs\n\n",
        static_cast<long long>(kRecords), kAccounts, kMonths, kCentres, fill, kAccounts, kLevels * kSumsPerLevel,
        kLevels, kExpressions, kYears, options.Runs);
    std::printf("  %-10s %14s %14s %8s %6s %9s\n", "", "Formula ms", "Records ms", "ratio", "goal", "parallel");
    bool failed = false;
    std::string sequentialFormula, sequentialPlain;
    for (const bool parallel : {false, true}) {
        const TMeasure formula = Measure(world, true, parallel, options.Runs);
        const TMeasure plain = Measure(world, false, parallel, options.Runs);
        const std::string label = parallel ? std::to_string(options.Threads) + " threads" : "1 thread";
        std::string wrong = !formula.Error.empty() ? "formula: " + formula.Error
                            : !plain.Error.empty() ? "plain: " + plain.Error
                                                   : CheckFormula(formula.Json, plain.Json);
        if (wrong.empty() && parallel && Records(formula.Json) != Records(sequentialFormula))
            wrong = "the parallel formula answer differs from the sequential one";
        if (wrong.empty() && parallel && Records(plain.Json) != Records(sequentialPlain))
            wrong = "the parallel plain answer differs from the sequential one";
        if (!parallel) {
            sequentialFormula = formula.Json;
            sequentialPlain = plain.Json;
        }
        if (!wrong.empty()) {
            std::printf("  %-10s FAILED: %s\n", label.c_str(), wrong.c_str());
            failed = true;
            continue;
        }
        const double ratio = formula.Median / plain.Median;
        // Whether both requests did split, as their statistic tells.
        const auto split = [](const std::string& json) { return json.find("\"Parallel=True\"") != std::string::npos; };
        std::printf("  %-10s %14.1f %14.1f %8.2f %6s %9s\n", label.c_str(), formula.Median * 1e3, plain.Median * 1e3,
                    ratio, ratio <= kGoalRatio ? "met" : "missed",
                    split(formula.Json) && split(plain.Json)   ? "both"
                    : split(formula.Json) || split(plain.Json) ? "one"
                                                               : "no");
    }
    std::printf("\n  goal: Consolidate Formula at most %.1f times Consolidate Records\n", kGoalRatio);
    if (failed) std::printf("\nA check failed: the figures above are not valid.\n");
    return failed ? 1 : 0;
}
