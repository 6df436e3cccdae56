// Subtables over the Star Schema Benchmark's fact table (SsbLineorder.h), in-process as the server
// runs the commands. The table Lineorder is keyed by Customer, Part, Supplier and Day with the Double
// Revenue; Part carries the tree Catalog of the tree benchmark (manufacturers above categories above
// brands above parts, the attributes drawn from each part's number as bench_ssb and bench_query_http
// draw them).
//
// Measured:
//   1. "Consolidate Records" by Year and Supplier of the subtable S1 (the category MFGR#12 and 60
//      brands of other categories, about a tenth of the parts, and 200 single suppliers) named by
//      SUBTABLE, beside the same request with the equivalent FILTERTREE and FILTER lines, the two
//      alternating run by run, sequentially (PARALLEL=FALSE) and with the server's threads per query
//      (8 unless --threads says otherwise). Goal: SUBTABLE within 5 % of the FILTER request.
//   2. "Set Subtable Items" of one ITEM line per part (200,000), as the command runs: lines per
//      second. Then the rebuild of the subtables' filters after a change of the Part tree: "Edit
//      Tree Sum" of a factor on a sum S1 holds (which tells every subtable on the tree), and the
//      rebuild alone (FiltersFromSource) of S1 and of a subtable of all five manufacturers, in items
//      per second. Goal: at least 1,000,000 items per second on one core.
// With --out the records, S1's items, our answers and times are written for bench/duckdb/subtables.mjs,
// which asks DuckDB the same (bench/subtables.sh runs both).
//
// Checked: both requests answer what a walk over the storage gives for S1's items (every sum exact,
// the values are whole numbers), sequential and parallel alike, every run the same; the subtables'
// filters hold exactly the items of their construction, before and after every tree edit. A failed
// check exits with 1.
#include <stdlib.h>

#include <algorithm>
#include <boost/json.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "BenchCommand.h"
#include "SsbLineorder.h"
#include "api/registry/CommandRegistry.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/subtables/Subtable.h"
#include "model/subtables/SubtableList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/RecordRequest.h"
#include "model/tables/query/TableQueries.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "model/trees/TreeSum.h"
#include "security/User.h"
#include "security/UserList.h"

namespace molvex {
namespace {

using bench::TSsbLineorder;
using TClock = std::chrono::steady_clock;

// Fixed, so that two runs with the same scale factor generate the same table.
constexpr uint64_t kSeed = 19920101;
// The generator's keys start at 1 and the item numbers here: key 1 is item 1000, key 42 is item
// 1041. AddDimension, Fill, MakeSelection and the list of all parts in main apply the same shift,
// and must change together.
constexpr int32_t kFirstNumber = 1000;
constexpr double kGoalRatio = 1.05;
constexpr double kGoalItemsPerSecond = 1e6;
constexpr const char16_t* kTable = u"Lineorder";
constexpr const char16_t* kTree = u"Catalog";
// S1: one whole category (a 25th of the parts) and brands of the other categories up to a tenth.
constexpr int32_t kCategory = 12;
// Together with the category this makes the tenth: 40 of the 1,000 brands lie in the category, and
// these 60 add up to 100.
constexpr int32_t kBrands = 60;
// An upper limit: MakeSelection takes at most half of the table's suppliers.
constexpr int32_t kSuppliers = 200;

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// The SplitMix64 step: an addition, then two rounds of shift, xor and multiply. The arithmetic is
// unsigned, so overflow wraps as defined, and the same input gives the same draw in each run.
uint64_t Mix(uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// The star in the format takes the width from digits, ahead of the number: Padded("Part#", 42, 9)
// gives Part#000000042. The longest prefix used here, with nine digits, takes 18 of the 40
// characters.
TString Padded(const char* prefix, int32_t number, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%0*d", prefix, digits, number);
    return Utf8ToStr(text);
}

// A part's manufacturer (1 to 5), category (manufacturer × 10 + 1 to 5) and brand (category × 100 +
// 1 to 40), as bench_ssb draws them.
struct TPart {
    int32_t Manufacturer, Category, Brand;
};
// One draw is read as digits of mixed base, so the three choices do not follow from one another. A
// draw of 137 gives manufacturer 1 + 137 % 5 = 3, category 30 + 1 + 27 % 5 = 33 and brand 3300 + 1
// + 5 % 40 = 3306. BuildCatalog and MakeSelection both rely on this function, so the tree and the
// expected parts agree.
TPart PartOf(int32_t key) {
    const uint64_t draw = Mix(static_cast<uint64_t>(key) * 3 + 1);
    const int32_t manufacturer = 1 + static_cast<int32_t>(draw % 5);
    const int32_t category = manufacturer * 10 + 1 + static_cast<int32_t>(draw / 5 % 5);
    return {manufacturer, category, category * 100 + 1 + static_cast<int32_t>(draw / 25 % 40)};
}
// One prefix serves all three levels. The codes keep the names apart: 1 to 5, 11 to 55 and 1101 to
// 5540 do not overlap.
TString Mfgr(int32_t code) { return u"MFGR#" + IntToStr(code); }

// Turns a day counted from 30 December 1899 into the number yyyymmdd: day 2 is 19000101 and day
// 33604 is 19920101. Expected and WriteData take the date apart again by dividing, so the form
// must stay decimal.
int32_t DayItemNumber(int32_t day) {
    using namespace std::chrono;
    const year_month_day date{sys_days{year{1899} / December / 30} + days{day}};
    return static_cast<int32_t>(date.year()) * 10000 + static_cast<int32_t>(static_cast<unsigned>(date.month())) * 100 +
           static_cast<int32_t>(static_cast<unsigned>(date.day()));
}

// Gives the commands the thread limit from the command line in place of a server's setting; the
// other facts keep the defaults of TServerFacts. It has to be installed with SetCommandHost before
// requests are asked.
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

struct TOptions {
    double ScaleFactor = 0.1;
    // Empty means that no files are written.
    std::filesystem::path Out;
    // Counted runs per side; the request comparison makes one more run ahead of them that is
    // checked but not timed. The subtable and tree measurements make at least three, whatever is
    // given here.
    int32_t Runs = 7;
    int32_t Threads = 8;
};

// Later arguments override earlier ones. Text that is no number becomes 0 through atoi or atof,
// and the test at the end then refuses it, as it does negative values. On false, main exits with 2
// before anything is generated.
bool ReadOptions(int argc, char** argv, TOptions& options) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        // The name includes the equals sign, so a match leaves just the value. It is copied into a
        // string because atof and atoi need a terminated text.
        const auto value = [&](std::string_view name, std::string& text) {
            if (argument.substr(0, name.size()) != name) return false;
            text = std::string(argument.substr(name.size()));
            return true;
        };
        std::string text;
        if (value("--sf=", text)) {
            options.ScaleFactor = std::atof(text.c_str());
        } else if (value("--out=", text)) {
            options.Out = text;
        } else if (value("--runs=", text)) {
            options.Runs = std::atoi(text.c_str());
        } else if (value("--threads=", text)) {
            options.Threads = std::atoi(text.c_str());
        } else {
            std::fprintf(stderr,
                         "usage: bench_subtables [--sf=<scale factor, 0.1>] [--out=<directory>] [--runs=<7>] "
                         "[--threads=<8>]\n");
            return false;
        }
    }
    return options.ScaleFactor > 0 && options.Runs > 0 && options.Threads > 0;
}

// ---- The world ----------------------------------------------------------------------------------

class TWorld {
public:
    // Builds in the order the parts depend on each other: the directory, the dimensions with their
    // items, the table over them, then the tree over the items of Part. Records come later, from
    // Fill. A failure here aborts, since nothing could be measured without the world.
    explicit TWorld(const TSsbLineorder& lineorder) {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and afterwards it holds the name of the new directory.
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_subtables-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        FDirectory = pattern;
        FDatabase->SetDirectory(Utf8ToStr(FDirectory.string()));
        FCustomer = &AddDimension(u"Customer", "Customer#", lineorder.Customers());
        FPart = &AddDimension(u"Part", "Part#", lineorder.Parts());
        FSupplier = &AddDimension(u"Supplier", "Supplier#", lineorder.Suppliers());
        auto made = std::make_unique<TTable>(*FDatabase);
        made->SetName(kTable);
        // The list takes over the table; FTable is a plain pointer to it that is good as long as
        // the database lives.
        FTable = &static_cast<TTable&>(FDatabase->Tables().InsertIdentifier(std::move(made)));
        THttpCommandStrings output;
        int32_t added = 0;
        // The order fixes the record key that the walks read by position: 0 Customer, 1 Part, 2
        // Supplier, 3 Day. Revenue is the sole Double and so column 0. Expected and WriteData use
        // these positions as bare numbers.
        if (!FTable->CreateDimensions({FCustomer, FPart, FSupplier, FDatabase->Dimensions().DayDimension()}, output,
                                      added) ||
            !FTable->CreateDoubles({u"Revenue"}, output, added)) {
            std::fprintf(stderr, "Create Table failed: %s\n",
                         StrToUtf8(StrJoin(output.Lines(), u"|", false, false, false)).c_str());
            std::abort();
        }
        // Needs the items of Part, which AddDimension has made by now.
        BuildCatalog(lineorder.Parts());
    }
    // The database is let go before its directory is removed. The removal takes an error code, so
    // that a failure does not throw out of the destructor.
    ~TWorld() {
        FDatabase.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FDirectory, ignored);
    }

    const std::shared_ptr<TDatabase>& Database() const { return FDatabase; }
    // The commands run as this user, which a new database has to bring along: the result of the
    // search is dereferenced directly.
    TUser& Sys() const { return *FDatabase->Users().FindUser(u"Sys"); }
    TTable& Table() const { return *FTable; }
    TTableStorage& Storage() const { return FTable->Storage(); }
    const TDimension& Part() const { return *FPart; }
    const TDimension& Supplier() const { return *FSupplier; }
    TTree& Catalog() const { return *FCatalog; }

    // A declared command run as the server runs it on the database: its output lines, "OK" first
    // when it went through.
    std::string Run(const char16_t* name, TStringList input, double* seconds = nullptr) const {
        // An unknown name, or a command that has no form for a database, comes back as a text that
        // does not begin with "OK", so callers that test for "OK" treat it like a failed command.
        const TCommandDeclaration* declaration = FindCommandDeclaration(name);
        if (declaration == nullptr || declaration->RunDatabase == nullptr) return "no command " + StrToUtf8(name);
        // The input was passed by value and is moved on, so a caller can run the same list again.
        // The copying and the making of the command lie before the clock starts, and the
        // collecting of the output lies after it stops.
        TBenchCommand command(FDatabase, Sys(), std::move(input));
        const auto start = TClock::now();
        declaration->RunDatabase(*FDatabase, command);
        if (seconds) *seconds = Seconds(start);
        return command.Answer();
    }

private:
    // Makes a dimension with count items, numbered from kFirstNumber and named by prefix and
    // padded key. It can be const because it changes the database behind the pointer and no member
    // of the world.
    TDimension& AddDimension(const char16_t* name, const char* prefix, int32_t count) const {
        auto made = std::make_unique<TDimension>(FDatabase.get(), TDimensionKind::dkDefault, 32768);
        made->SetName(name);
        auto& dimension = static_cast<TDimension&>(FDatabase->Dimensions().InsertIdentifier(std::move(made)));
        TItemList& items = dimension.Items();
        // Sized once for all items; the loop then fills each place by its index, key 1 at place 0.
        items.Init(static_cast<size_t>(count));
        for (int32_t key = 1; key <= count; ++key) {
            auto item = std::make_unique<TItem>(&dimension);
            item->SetNumber(kFirstNumber - 1 + key);
            item->SetName(Padded(prefix, key, 9));
            items.SetIdentifier(std::move(item), static_cast<size_t>(key - 1));
        }
        // Zero padding makes the order of the names the order of the keys, so the item of a key is
        // still found at place key - 1, where BuildCatalog looks for it. Without the padding,
        // Part#10 would sort before Part#2.
        items.SortNames();
        return dimension;
    }

    // Manufacturers above categories above brands above parts, each part under its brand.
    void BuildCatalog(int32_t parts) {
        // CreateTree reports through a command, so one is made just to carry the tree's name in
        // and an error text out. A null result means failure.
        TBenchCommand create(FDatabase, Sys(), {TString(u"Tree=") + kTree});
        FCatalog = FPart->Trees().CreateTree(create, false);
        if (FCatalog == nullptr) {
            std::fprintf(stderr, "Create Tree failed: %s\n", create.OutputAnswer().c_str());
            std::abort();
        }
        // Brand code to its sum, the only level that parts hang under. The pointers are used after
        // further sums have been added, so this relies on a sum staying at its address while the
        // tree grows.
        std::map<int32_t, TTreeSum*> sums;
        for (int32_t m = 1; m <= 5; ++m) {
            TTreeSum& manufacturer = FCatalog->Top().AddSum(Mfgr(m));
            for (int32_t c = m * 10 + 1; c <= m * 10 + 5; ++c) {
                TTreeSum& category = manufacturer.AddSum(Mfgr(c));
                // 5 × 5 × 40 gives 1,000 brands, the full range PartOf can draw. That is why the
                // lookup in the loop over the parts finds a sum for each one.
                for (int32_t b = c * 100 + 1; b <= c * 100 + 40; ++b) sums[b] = &category.AddSum(Mfgr(b));
            }
        }
        // Each part is appended exactly once, so the number of parts is the number of tree items
        // to come.
        FCatalog->Reserve(parts);
        const TItemList& items = FPart->Items();
        for (int32_t key = 1; key <= parts; ++key)
            sums[PartOf(key).Brand]->AppendItem(items.Item(static_cast<size_t>(key - 1)));
        // Once, after all sums and items are in place, instead of after each change.
        FCatalog->Recalculate();
    }

    std::filesystem::path FDirectory;
    // Made by its initializer before the constructor's body runs, which uses it from its first
    // steps on.
    std::shared_ptr<TDatabase> FDatabase = std::make_shared<TDatabase>(0.0, 1);
    // This and the pointers below refer to objects the database owns; they dangle once it is gone,
    // and nothing here deletes them.
    TDimension* FCustomer = nullptr;
    TDimension* FPart = nullptr;
    TDimension* FSupplier = nullptr;
    TTable* FTable = nullptr;
    TTree* FCatalog = nullptr;
};

// Every line through the write path, in the generator's order; then the ordering.
void Fill(TWorld& world, const TSsbLineorder& lineorder) {
    // The date conversion is done once per calendar day and not once per line. Place 0 stands for
    // kFirstDay, which is why the loop below subtracts it from the line's day.
    std::vector<int32_t> days(TSsbLineorder::kDays);
    for (int32_t day = 0; day < TSsbLineorder::kDays; ++day)
        days[static_cast<size_t>(day)] = DayItemNumber(TSsbLineorder::kFirstDay + day);
    TTableStorage& storage = world.Storage();
    std::array<TStorageDouble, 1> revenue{};
    bool isNew = false;
    for (size_t line = 0; line < lineorder.Lines(); ++line) {
        const int32_t* items = lineorder.Items(line);
        // Customer, part and supplier keys are shifted to item numbers, so customer 7 becomes item
        // 1006; the day goes through the table above. The order must be that of the table's
        // dimensions.
        const std::array<int32_t, 4> key{kFirstNumber - 1 + items[0], kFirstNumber - 1 + items[1],
                                         kFirstNumber - 1 + items[2],
                                         days[static_cast<size_t>(items[3] - TSsbLineorder::kFirstDay)]};
        // The generator gives several values per line; place 0 is the revenue, the only one this
        // table stores.
        revenue[0].Value = lineorder.Values(line)[0];
        storage.SetRecord(key, revenue, {}, false, isNew);
    }
    // Ahead of all walks and requests, so that the first of them does not meet records still
    // waiting to be ordered.
    storage.Order();
}

// ---- S1 -------------------------------------------------------------------------------------------

// What S1 is made of, as Sum and Item lines, and the part and supplier numbers it must admit.
struct TSelection {
    std::vector<TString> Sums;       // [Part].[Catalog].[sum]
    std::vector<TString> Suppliers;  // [Supplier].[name]
    // Ascending, like SupplierNumbers. CheckFilters compares whole lists, so the order counts as
    // well as the content.
    std::vector<int32_t> PartNumbers;
    std::vector<int32_t> SupplierNumbers;
};

// Derives two things side by side: the names that the commands are given, and the item numbers
// that these names must lead to. The numbers come from PartOf and the key arithmetic and not from
// the tree or the subtable, so they can serve to check both.
TSelection MakeSelection(const TSsbLineorder& lineorder) {
    TSelection selection;
    std::set<int32_t> brands;
    selection.Sums.push_back(u"[Part].[" + TString(kTree) + u"].[" + Mfgr(kCategory) + u"]");
    // Brands spread over the other 24 categories, one category after the other.
    std::vector<int32_t> others;
    for (int32_t m = 1; m <= 5; ++m)
        for (int32_t c = m * 10 + 1; c <= m * 10 + 5; ++c)
            if (c != kCategory) others.push_back(c);
    // The category changes with each index and the brand within it moves by sevens. Index 0 gives
    // category 11 and brand 1104; index 24 is back at category 11, where (24 × 7 + 3) % 40 = 11
    // gives brand 1112.
    for (int32_t index = 0; index < kBrands; ++index) {
        const int32_t brand = others[size_t(index) % others.size()] * 100 + 1 + (index * 7 + 3) % 40;
        // The set keeps a brand from being named twice, and is also what the loop over the parts
        // looks brands up in.
        if (brands.insert(brand).second)
            selection.Sums.push_back(u"[Part].[" + TString(kTree) + u"].[" + Mfgr(brand) + u"]");
    }
    for (int32_t key = 1; key <= lineorder.Parts(); ++key) {
        const TPart part = PartOf(key);
        // Both conditions cannot hold for the same part, because the brands were drawn from the
        // other categories.
        if (part.Category == kCategory || brands.count(part.Brand))
            selection.PartNumbers.push_back(kFirstNumber - 1 + key);
    }
    // With 200 suppliers in the table, 100 are taken at a step of 2: keys 1, 3 and so on up to
    // 199. Taking at most half keeps the step at 2 or more, so the choice is spread over the
    // dimension instead of being one run of neighbours.
    const int32_t suppliers = std::min(kSuppliers, lineorder.Suppliers() / 2);
    const int32_t step = lineorder.Suppliers() / suppliers;
    for (int32_t index = 0; index < suppliers; ++index) {
        const int32_t key = 1 + index * step;
        selection.Suppliers.push_back(u"[Supplier].[" + Padded("Supplier#", key, 9) + u"]");
        selection.SupplierNumbers.push_back(kFirstNumber - 1 + key);
    }
    return selection;
}

// Whether the subtable's filters hold exactly these items of Part and of Supplier (an empty list:
// no filter of that dimension).
std::string CheckFilters(const TSubtable& subtable, const TWorld& world, const std::vector<int32_t>& parts,
                         const std::vector<int32_t>& suppliers) {
    // A missing filter counts as an empty list, so expecting no items and having no filter agree.
    // The comparison covers order and duplicates, not just the number of items that the message
    // names.
    const auto check = [&](const TDimension& dimension, const std::vector<int32_t>& expected) -> std::string {
        const TSubtableFilter* filter = subtable.Filters().FindFilter(dimension);
        const size_t count = filter ? filter->Items.size() : 0;
        if ((filter ? filter->Items : std::vector<int32_t>{}) == expected) return {};
        return StrToUtf8(subtable.Name()) + " holds " + std::to_string(count) + " items of " +
               StrToUtf8(dimension.Name()) + ", expected " + std::to_string(expected.size());
    };
    std::string wrong = check(world.Part(), parts);
    if (wrong.empty()) wrong = check(world.Supplier(), suppliers);
    // Each list that is not empty stands for one filter: both filled means 2, parts alone means 1.
    // A higher count shows a filter on a dimension that the two checks above did not look at.
    if (wrong.empty() && subtable.Filters().Count() != size_t(!parts.empty()) + size_t(!suppliers.empty()))
        wrong = StrToUtf8(subtable.Name()) + " has filters of other dimensions";
    return wrong;
}

// ---- Asking ---------------------------------------------------------------------------------------

// (year, supplier number) → revenue.
using TRows = std::map<std::pair<int32_t, int32_t>, double>;

// An empty Error means that the command went through. Parallel is what the command reports about
// its run, which need not be what was asked for.
struct TAnswer {
    std::string Json;
    std::string Error;
    double Seconds = 0;
    bool Parallel = false;
};

// The two sides of the comparison differ only in filterLines: either the one SUBTABLE line, or a
// FILTERTREE and a FILTER line. Table, dimensions and sum are the same, so a difference in time
// comes from the way the selection is given.
TAnswer Ask(const TWorld& world, const std::vector<TString>& filterLines, bool parallel) {
    TStringList input{TString(u"TABLE=") + kTable, u"DIMENSION=Year", u"DIMENSION=Supplier", u"SUM=Revenue"};
    input.insert(input.end(), filterLines.begin(), filterLines.end());
    // A parallel run leaves the line out and so lets the command decide; answer.Parallel then
    // tells what it did.
    if (!parallel) input.push_back(u"PARALLEL=FALSE");
    TBenchCommand command(world.Database(), world.Sys(), std::move(input));
    TAnswer answer;
    // Binding the request, the query and the writing of the JSON all count. Making the input lines
    // and the command does not.
    const auto start = TClock::now();
    TTableQueries queries(world.Table());
    const TRecordRequest request = TRecordRequest::Bind(command);
    queries.ConsolidateRecords(request, command);
    answer.Json = command.JsonAnswer();
    answer.Seconds = Seconds(start);
    answer.Parallel = command.Parallel();
    if (!command.Ok()) answer.Error = command.OutputAnswer();
    return answer;
}

// The records of an answer by year and supplier number; false when it is no such answer.
bool ReadRows(const TWorld& world, const std::string& json, TRows& rows) {
    // With an error code, malformed text is reported as false instead of an exception.
    boost::system::error_code error;
    const boost::json::value value = boost::json::parse(json, error);
    if (error || !value.is_object() || !value.as_object().contains("result")) return false;
    const boost::json::object& result = value.at("result").as_object();
    const boost::json::array& fields = result.at("fields").as_array();
    // Columns are found by their names, so the reading does not depend on the order in which the
    // answer lists them. A column that stays at -1 makes the answer unusable.
    int year = -1, supplier = -1, revenue = -1;
    for (size_t column = 0; column < fields.size(); ++column) {
        const std::string_view name = fields[column].at("name").as_string();
        if (name == "Year") year = static_cast<int>(column);
        if (name == "Supplier") supplier = static_cast<int>(column);
        if (name == "Revenue") revenue = static_cast<int>(column);
    }
    if (year < 0 || supplier < 0 || revenue < 0) return false;
    for (const boost::json::value& record : result.at("records").as_array()) {
        const boost::json::array& row = record.as_array();
        // The answer names suppliers while the expected rows are keyed by item number, so the name
        // is looked up again. An unknown name makes the whole answer count as unreadable.
        const TItem* item = world.Supplier().Items().FindName(Utf8ToStr(std::string(row[supplier].as_string())));
        if (item == nullptr) return false;
        // Boost.JSON holds a number without fraction or exponent as an integer, so a whole sum
        // such as 1200 may arrive as either kind; both become a double.
        const double sum = row[revenue].is_double() ? row[revenue].as_double() : row[revenue].to_number<double>();
        // Assigned and not added: if an answer carried the same year and supplier twice, adding
        // the rows up here would hide it.
        rows[{std::atoi(std::string(row[year].as_string()).c_str()), item->Number()}] = sum;
    }
    return true;
}

// The answer a walk over the storage gives for the selection.
TRows Expected(const TWorld& world, const TSelection& selection) {
    // One flag per item number, so the walk tests a record with an index instead of a search. The
    // lists only grow as far as the highest chosen number: for item 1003 to 1,004 places.
    std::vector<bool> parts, suppliers;
    for (const int32_t number : selection.PartNumbers) {
        if (parts.size() <= size_t(number)) parts.resize(size_t(number) + 1);
        parts[size_t(number)] = true;
    }
    for (const int32_t number : selection.SupplierNumbers) {
        if (suppliers.size() <= size_t(number)) suppliers.resize(size_t(number) + 1);
        suppliers[size_t(number)] = true;
    }
    TRows rows;
    const TTableStorage& storage = world.Storage();
    // The first function admits everything, so the selection is made only in the second one,
    // without help from the storage or from any filter under test.
    storage.Walk([](int32_t, int32_t) { return true; },
                 [&](const int32_t* items, uint32_t position) {
                     // The size is tested first, because a number beyond the end was not chosen
                     // and has no flag.
                     if (size_t(items[1]) >= parts.size() || !parts[size_t(items[1])]) return;
                     if (size_t(items[2]) >= suppliers.size() || !suppliers[size_t(items[2])]) return;
                     // The year is the front of the day's number: 19940215 / 10000 = 1994. A new
                     // pair of year and supplier starts at 0.
                     rows[{items[3] / 10000, items[2]}] += storage.DoubleColumn(0)[position];
                 });
    return rows;
}

// Compares the sums exactly, without tolerance, which whole numbers allow as long as a double
// holds them exactly. The result is empty when the rows agree, otherwise a text on the first
// difference in the order of year and supplier.
std::string Difference(const TRows& ours, const TRows& expected) {
    if (ours == expected) return {};
    for (const auto& [key, sum] : expected) {
        const auto found = ours.find(key);
        if (found == ours.end())
            return "no row for year " + std::to_string(key.first) + " supplier " + std::to_string(key.second);
        if (found->second != sum)
            return "year " + std::to_string(key.first) + " supplier " + std::to_string(key.second) + ": " +
                   std::to_string(found->second) + ", expected " + std::to_string(sum);
    }
    // Reached when each expected row was found with its right sum, so the answer must hold rows
    // beyond them.
    return std::to_string(ours.size()) + " rows, expected " + std::to_string(expected.size());
}

// The measurements of one kind of request, sequential or parallel. The ratio and the goal use
// Best, which other load on the machine disturbs least; the median is shown beside it.
struct TSide {
    // Infinity lets the first measured time win the comparison without a special case.
    double Best = std::numeric_limits<double>::infinity();
    std::vector<double> Times;
    bool Parallel = false;
    // Sorts a copy, so Times keeps the order of the runs. An even number of runs gives the upper
    // of the two middle values: with 4 runs, place 2 of the sorted list. No runs give 0.
    double Median() const {
        std::vector<double> sorted = Times;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};

// ---- Output for DuckDB ----------------------------------------------------------------------------

void WriteNumbers(const std::filesystem::path& path, const char* header, const std::vector<int32_t>& numbers) {
    std::ofstream file(path);
    file << header << '\n';
    for (const int32_t number : numbers) file << number << '\n';
}

// Writes each record as part, supplier, date and revenue. The keys are item numbers, as in
// parts.csv and suppliers.csv, so the files can be joined without conversion.
void WriteData(const TWorld& world, const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    std::FILE* file = std::fopen((directory / "lineorder.csv").c_str(), "wb");
    if (file == nullptr) std::exit(1);
    std::string buffer = "lo_partkey,lo_suppkey,lo_orderdate,lo_revenue\n";
    const TTableStorage& storage = world.Storage();
    storage.Walk([](int32_t, int32_t) { return true; },
                 [&](const int32_t* items, uint32_t position) {
                     char text[96];
                     const int32_t day = items[3];
                     // Takes the day's number apart: 19940215 gives 1994, then 199402 % 100 = 2,
                     // then 15. The returned length is where the revenue is appended.
                     int length = std::snprintf(text, sizeof text, "%d,%d,%04d-%02d-%02d,", items[1], items[2],
                                                day / 10000, day / 100 % 100, day % 100);
                     // to_chars writes the shortest text that reads back as the same double, so
                     // nothing is lost on the way to the other program. It sets no terminator, so
                     // the length is taken from the pointer it returns.
                     length = static_cast<int>(std::to_chars(text + length, text + sizeof text,
                                                             storage.DoubleColumn(0)[position])
                                                   .ptr -
                                               text);
                     buffer.append(text, static_cast<size_t>(length)).push_back('\n');
                     // Written out in pieces of about 1 MiB, which keeps the memory small however
                     // many records there are and avoids a call per line.
                     if (buffer.size() > (1u << 20)) {
                         std::fwrite(buffer.data(), 1, buffer.size(), file);
                         buffer.clear();
                     }
                 });
    // The rest that did not fill a piece; for a small table it is the whole file, heading
    // included.
    std::fwrite(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
}

// The map gives the rows in ascending order of year and then supplier, so the file's order is the
// same from run to run.
void WriteRowsFile(const std::filesystem::path& path, const TRows& rows) {
    std::ofstream file(path);
    file << "year,supplier,revenue\n";
    char text[32];
    for (const auto& [key, sum] : rows) {
        const auto end = std::to_chars(text, text + sizeof text, sum).ptr;
        file << key.first << ',' << key.second << ',' << std::string_view(text, size_t(end - text)) << '\n';
    }
}

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) {
    using namespace molvex;
    TOptions options;
    // Exit code 2 stands for wrong arguments, 1 for a failed check.
    if (!ReadOptions(argc, argv, options)) return 2;
    // Installed ahead of the world, because making it already runs commands.
    SetCommandHost(std::make_shared<TBenchHost>(options.Threads));
    bool failed = false;
    // Notes the failure and lets the program go on, so that one run can show several. Where the
    // next steps would have nothing to work with, the caller returns 1 itself.
    const auto fail = [&failed](const std::string& what) {
        std::printf("FAILED: %s\n", what.c_str());
        failed = true;
    };

    std::printf("Subtables over the star schema's fact table, scale factor %g: generating...\n", options.ScaleFactor);
    // Generating takes a while, and output that is not a terminal would otherwise hold the line
    // back.
    std::fflush(stdout);
    const TSsbLineorder lineorder(options.ScaleFactor, kSeed);
    TWorld world(lineorder);
    auto start = TClock::now();
    Fill(world, lineorder);
    std::printf("  %lld records (Customer %d, Part %d, Supplier %d, Day) written and ordered in %.1f s; tree %s "
                "of Part: %d sums, %d tree items\n",
                static_cast<long long>(world.Storage().Count()), lineorder.Customers(), lineorder.Parts(),
                lineorder.Suppliers(), Seconds(start), StrToUtf8(kTree).c_str(), world.Catalog().Sums(),
                world.Catalog().Items());

    // ---- 1. S1 beside its FILTERTREE and FILTER lines ----
    const TSelection selection = MakeSelection(lineorder);
    TStringList setS1{TString(u"Table=") + kTable, u"Subtable=S1", u"Create=TRUE"};
    for (const TString& sum : selection.Sums) setS1.push_back(u"Sum=" + sum);
    for (const TString& supplier : selection.Suppliers) setS1.push_back(u"Item=" + supplier);
    // The text is kept for the message alone; whether it worked shows in the subtable being there
    // and in its filters.
    std::string answer = world.Run(u"Set Subtable Items", setS1);
    // This pointer is used until S1 is deleted near the end, also after the tree edits, which must
    // therefore rebuild the subtable's filters and leave the object in place.
    TSubtable* s1 = world.Table().Subtables().FindSubtable(u"S1");
    if (s1 == nullptr) {
        fail("Set Subtable Items of S1: " + answer);
        return 1;
    }
    if (const std::string wrong = CheckFilters(*s1, world, selection.PartNumbers, selection.SupplierNumbers);
        !wrong.empty())
        fail(wrong);
    std::printf("  S1: %zu tree sums of Catalog (%zu parts, %.1f %% of them) and %zu suppliers\n",
                selection.Sums.size(), selection.PartNumbers.size(),
                100.0 * double(selection.PartNumbers.size()) / lineorder.Parts(), selection.Suppliers.size());

    const std::vector<TString> subtableLines{u"SUBTABLE=S1"};
    std::vector<TString> filterLines;
    {
        TString tree = u"FILTERTREE=", items = u"FILTER=";
        // The members are joined by commas on a single line, with none before the first:
        // FILTERTREE=[Part].[Catalog].[MFGR#12],[Part].[Catalog].[MFGR#1104] and so on.
        for (size_t i = 0; i < selection.Sums.size(); ++i) tree += (i ? u"," : u"") + selection.Sums[i];
        for (size_t i = 0; i < selection.Suppliers.size(); ++i) items += (i ? u"," : u"") + selection.Suppliers[i];
        filterLines = {tree, items};
    }
    // Worked out once, and the reference for both sides in both modes.
    const TRows expected = Expected(world, selection);
    // [parallel][0 subtable, 1 filter]
    TSide sides[2][2];
    for (int parallel = 0; parallel < 2; ++parallel) {
        // Run -1 warms up: its answer is checked in detail, but its time is not kept.
        for (int run = -1; run < options.Runs; ++run) {
            // Alternating, and each run starting with the other side.
            for (int turn = 0; turn < 2; ++turn) {
                // Run -1 starts with side 1 and run 0 with side 0, so neither side always has the
                // place after the other. The 2 keeps the sum from going below zero, where the
                // remainder would be -1 and no valid index.
                const int side = (turn + run + 2) % 2;
                const TAnswer asked = Ask(world, side == 0 ? subtableLines : filterLines, parallel == 1);
                TRows rows;
                if (!asked.Error.empty() || !ReadRows(world, asked.Json, rows)) {
                    fail(std::string(side == 0 ? "SUBTABLE" : "FILTER") + " request: " + asked.Error);
                    return 1;
                }
                if (run < 0) {
                    if (const std::string wrong = Difference(rows, expected); !wrong.empty())
                        fail(std::string(side == 0 ? "SUBTABLE" : "FILTER") +
                             (parallel ? " parallel" : " sequential") + " answer: " + wrong);
                    // One copy of the answer is enough, as the other three combinations are
                    // compared with the same expected rows.
                    if (!options.Out.empty() && parallel == 0 && side == 0) {
                        std::filesystem::create_directories(options.Out);
                        WriteRowsFile(options.Out / "answer.csv", rows);
                    }
                    continue;
                }
                // Rows are compared outside the measured time, which ended inside Ask.
                if (rows != expected) fail("a later run answered otherwise than the first");
                TSide& measured = sides[parallel][side];
                measured.Best = std::min(measured.Best, asked.Seconds);
                measured.Times.push_back(asked.Seconds);
                measured.Parallel = asked.Parallel;
            }
        }
    }

    // ---- 2. Set Subtable Items of one ITEM line per part ----
    TStringList setAll{TString(u"Table=") + kTable, u"Subtable=S2", u"Create=TRUE"};
    std::vector<int32_t> allParts;
    for (int32_t key = 1; key <= lineorder.Parts(); ++key) {
        setAll.push_back(u"Item=[Part].[" + Padded("Part#", key, 9) + u"]");
        allParts.push_back(kFirstNumber - 1 + key);
    }
    double setBest = std::numeric_limits<double>::infinity();
    // At least three runs, so that the best covers both making the subtable and replacing it, even
    // with --runs=1.
    for (int32_t run = 0; run < std::max(3, options.Runs); ++run) {
        double seconds = 0;
        // Into a new subtable, then over the one that exists: both replace the source.
        answer = world.Run(u"Set Subtable Items", setAll, &seconds);
        setBest = std::min(setBest, seconds);
        const TSubtable* s2 = world.Table().Subtables().FindSubtable(u"S2");
        // From the second run on the subtable exists anyway, so finding it proves nothing; the
        // "OK" has to be tested too.
        if (s2 == nullptr || answer.substr(0, 2) != "OK") {
            fail("Set Subtable Items of S2: " + answer.substr(0, 200));
            break;
        }
        // The empty list says that S2 must have no filter on Supplier at all.
        if (const std::string wrong = CheckFilters(*s2, world, allParts, {}); !wrong.empty()) fail(wrong);
    }

    // ---- 3. The rebuild after a tree edit ----
    // S3: the five manufacturers, every part below a sum.
    TStringList setS3{TString(u"Table=") + kTable, u"Subtable=S3", u"Create=TRUE"};
    for (int32_t m = 1; m <= 5; ++m) setS3.push_back(u"Sum=[Part].[" + TString(kTree) + u"].[" + Mfgr(m) + u"]");
    answer = world.Run(u"Set Subtable Items", setS3);
    TSubtable* s3 = world.Table().Subtables().FindSubtable(u"S3");
    if (s3 == nullptr) {
        fail("Set Subtable Items of S3: " + answer);
        return 1;
    }
    // The five manufacturers cover each part once, so S3 must hold the same items as S2, though it
    // names sums and not items.
    if (const std::string wrong = CheckFilters(*s3, world, allParts, {}); !wrong.empty()) fail(wrong);
    double editBest = std::numeric_limits<double>::infinity();
    const int32_t edits = std::max(3, options.Runs);
    for (int32_t run = 0; run < edits; ++run) {
        double seconds = 0;
        // The factor goes back and forth between 2 and 1, so that successive edits in this loop
        // give the sum a different value. S1 holds the edited category itself and S3 holds it
        // through its manufacturer.
        answer = world.Run(u"Edit Tree Sum",
                           {u"Dimension=Part", TString(u"Tree=") + kTree, u"Sum=" + Mfgr(kCategory),
                            run % 2 == 0 ? TString(u"Factor=2") : TString(u"Factor=1")},
                           &seconds);
        if (answer.substr(0, 2) != "OK") {
            fail("Edit Tree Sum: " + answer);
            break;
        }
        editBest = std::min(editBest, seconds);
        // A factor changes how a sum counts and not which parts lie below it, so the expected
        // items stay as they were. A difference here means that the rebuild lost or added some.
        if (const std::string wrong = CheckFilters(*s1, world, selection.PartNumbers, selection.SupplierNumbers);
            !wrong.empty())
            fail("after Edit Tree Sum: " + wrong);
        if (const std::string wrong = CheckFilters(*s3, world, allParts, {}); !wrong.empty())
            fail("after Edit Tree Sum: " + wrong);
    }
    // The rebuild alone, as the tree's change calls it.
    double rebuildBest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    // Both subtables take turns within a run, so a passing load on the machine does not fall on
    // just one of them.
    for (int32_t run = 0; run < edits; ++run) {
        for (int which = 0; which < 2; ++which) {
            TSubtable& subtable = which == 0 ? *s1 : *s3;
            start = TClock::now();
            // Called directly, without a command or the work on the tree around it, so the time is
            // that of the rebuild by itself.
            subtable.FiltersFromSource();
            rebuildBest[which] = std::min(rebuildBest[which], Seconds(start));
        }
    }
    // Checked once after the loop, so that the comparisons do not stand between the measured
    // calls.
    if (const std::string wrong = CheckFilters(*s3, world, allParts, {}); !wrong.empty()) fail(wrong);
    if (const std::string wrong = CheckFilters(*s1, world, selection.PartNumbers, selection.SupplierNumbers);
        !wrong.empty())
        fail(wrong);
    // Read now, because s1 and s3 point to nothing once the subtables are deleted below; the
    // report needs the counts later.
    const int64_t s1Items = s1->Filters().ItemsCount(), s3Items = s3->Filters().ItemsCount();
    // The same edit with no subtable on the tree: what the tree takes by itself.
    answer = world.Run(u"Delete Subtable", {TString(u"Table=") + kTable, u"Subtable=S1,S3"});
    // S2 may stay, since it was made of single items and names no sum of the tree.
    if (world.Table().Subtables().FindSubtable(u"S1") || world.Table().Subtables().FindSubtable(u"S3"))
        fail("Delete Subtable: " + answer);
    double bareBest = std::numeric_limits<double>::infinity();
    for (int32_t run = 0; run < edits; ++run) {
        double seconds = 0;
        const std::string edited = world.Run(u"Edit Tree Sum",
                                             {u"Dimension=Part", TString(u"Tree=") + kTree, u"Sum=" + Mfgr(kCategory),
                                              run % 2 == 0 ? TString(u"Factor=2") : TString(u"Factor=1")},
                                             &seconds);
        // Only runs that went through count towards the best.
        if (edited.substr(0, 2) == "OK") bareBest = std::min(bareBest, seconds);
    }

    // ---- The table ----
    const char* threads[2] = {"1 thread", nullptr};
    const std::string many = std::to_string(options.Threads) + " threads";
    // Points into the text of many, which has to live as long as the array is used.
    threads[1] = many.c_str();
    std::printf("\n  %-42s %10s %10s %10s %8s %s\n", "Consolidate Records by Year, Supplier", "best ms", "median",
                "ratio", "parallel", "goal");
    for (int parallel = 0; parallel < 2; ++parallel) {
        const TSide& sub = sides[parallel][0];
        const TSide& filter = sides[parallel][1];
        // Best against best: 10.4 ms beside 10.0 ms gives 1.040, which is within the goal.
        const double ratio = sub.Best / filter.Best;
        std::printf("  %-42s %10.2f %10.2f\n", ("FILTERTREE + FILTER, " + std::string(threads[parallel])).c_str(),
                    filter.Best * 1e3, filter.Median() * 1e3);
        std::printf("  %-42s %10.2f %10.2f %10.3f %8s %s\n", ("SUBTABLE=S1, " + std::string(threads[parallel])).c_str(),
                    sub.Best * 1e3, sub.Median() * 1e3, ratio, sub.Parallel ? "yes" : "no",
                    ratio <= kGoalRatio ? "met (at most 1.05 of FILTER)" : "MISSED (at most 1.05 of FILTER)");
    }
    const auto rate = [](double items, double seconds) { return items / seconds; };
    // The rates rest on the fastest run: 200,000 lines in 100 ms are 2 million per second.
    const double setRate = rate(double(lineorder.Parts()), setBest);
    const double rebuild1 = rate(double(s1Items), rebuildBest[0]);
    const double rebuild3 = rate(double(s3Items), rebuildBest[1]);
    std::printf("\n  %-42s %10s %14s %s\n", "Subtable items", "best ms", "M items/s", "goal 1 M/s on one core");
    // With goal false the last column stays empty; otherwise the rate is compared with
    // kGoalItemsPerSecond.
    const auto line = [](const std::string& what, double seconds, double perSecond, bool goal) {
        std::printf("  %-42s %10.2f %14.2f %s\n", what.c_str(), seconds * 1e3, perSecond / 1e6,
                    !goal ? "" : perSecond >= kGoalItemsPerSecond ? "met" : "MISSED");
    };
    line("Set Subtable Items, " + std::to_string(lineorder.Parts()) + " ITEM lines", setBest, setRate, true);
    // No goal here, because the time includes the tree's own work, which the line after it shows
    // separately.
    line("Edit Tree Sum, S1 and S3 rebuilt (" + std::to_string(s1Items + s3Items) + ")", editBest,
         rate(double(s1Items + s3Items), editBest), false);
    line("Edit Tree Sum, no subtable on the tree", bareBest, 0, false);
    line("rebuild of S1 (" + std::to_string(s1Items) + " items)", rebuildBest[0], rebuild1, true);
    line("rebuild of S3 (" + std::to_string(s3Items) + " items)", rebuildBest[1], rebuild3, true);

    // After the measurements, so that walking the table and writing the files do not disturb them.
    if (!options.Out.empty()) {
        start = TClock::now();
        // Goes first: creating the data directory creates the one above it as well, which the
        // files below are opened in.
        WriteData(world, options.Out / "data");
        WriteNumbers(options.Out / "parts.csv", "partkey", selection.PartNumbers);
        WriteNumbers(options.Out / "suppliers.csv", "suppkey", selection.SupplierNumbers);
        std::ofstream times(options.Out / "times.csv");
        times << "request,threads,best_ms,median_ms,parallel\n";
        for (int parallel = 0; parallel < 2; ++parallel)
            for (int side = 0; side < 2; ++side)
                times << (side == 0 ? "subtable" : "filter") << ',' << (parallel ? options.Threads : 1) << ','
                      << sides[parallel][side].Best * 1e3 << ',' << sides[parallel][side].Median() * 1e3 << ','
                      << (sides[parallel][side].Parallel ? "true" : "false") << '\n';
        // One name and value per line. The last one, failed, tells a reader of the file whether a
        // check went wrong, since the figures are written in either case.
        std::ofstream figures(options.Out / "figures.csv");
        figures << "name,value\nrecords," << world.Storage().Count() << "\nthreads," << options.Threads
                << "\nparts," << lineorder.Parts() << "\nset_ms," << setBest * 1e3 << "\nset_per_second," << setRate
                << "\nedit_ms," << editBest * 1e3 << "\nedit_items," << s1Items + s3Items << "\nbare_edit_ms,"
                << bareBest * 1e3 << "\nrebuild_s1_items," << s1Items << "\nrebuild_s1_ms," << rebuildBest[0] * 1e3
                << "\nrebuild_s3_items," << s3Items << "\nrebuild_s3_ms," << rebuildBest[1] * 1e3
                << "\nfailed," << (failed ? "true" : "false") << '\n';
        std::printf("\n  data for DuckDB written to %s in %.1f s\n", options.Out.c_str(), Seconds(start));
    }
    // Both modes must meet the ratio, and the setting and both rebuilds the rate. The result is
    // only printed: a missed goal leaves the exit code at 0, because times depend on the machine,
    // while a failed check gives 1.
    const bool goals = sides[0][0].Best / sides[0][1].Best <= kGoalRatio &&
                       sides[1][0].Best / sides[1][1].Best <= kGoalRatio && setRate >= kGoalItemsPerSecond &&
                       rebuild1 >= kGoalItemsPerSecond && rebuild3 >= kGoalItemsPerSecond;
    std::printf("\n  goals %s\n", goals ? "all met" : "not all met (see above)");
    if (failed) std::printf("\nA check failed: the figures above are not valid.\n");
    return failed ? 1 : 0;
}
