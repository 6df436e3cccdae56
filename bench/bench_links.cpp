// Table links over HTTP: the Star Schema Benchmark's fact table (SsbLineorder.h) written through
// "Set Records" into a table that two links feed on every write, beside the same writes into an
// identical table without links; then a derivation made over the filled table by "Create Link", and
// "Copy Records" of the same sums, sequential and parallel. The server is started by
// bench/links.sh, which compares the figures with PostgreSQL's COPY through a trigger and with
// DuckDB's GROUP BY (bench/duckdb/links.mjs) over the CSV file this program writes.
//
// The model, untimed: the dimensions Customer, Part and Supplier as in bench_bulk_load; the tables
// Linked and Single keyed by Customer, Part, Supplier and Day with the Doubles Revenue, SupplyCost,
// Quantity and Discount; BySupplierMonth (Supplier, Month) fed by the derivation link
// LinkedBySupplierMonth, which sums Customer and Part away and folds Day into Month; ByCustomerYear
// (Customer, Year), whose records are all made by "Create Records" before the load, fed by the plain
// link LinkedByCustomerYear, which sums Part and Supplier away and folds Day into Year. Both links
// carry Revenue and Quantity.
//
// Timed, --runs times each with the two sides alternating, the table to write cleared before
// (untimed; a clear of Linked reaches its destinations through the links):
// - every line written with "Set Records" and Add=True (repeated keys sum, as PostgreSQL's and
//   DuckDB's sums do) into Linked and into Single, in requests of --batch lines;
// - "Create Link" of a derivation from Linked onto the empty Derived (Supplier, Month: Revenue),
//   the link deleted and the table cleared between the runs;
// - "Copy Records" of Linked onto the empty Copied (Supplier, Month: Revenue) with
//   Sum=[Revenue].[Revenue], Parallel=False and Parallel=True alternating, cleared between.
//
// Checked here: every "Set Records" answers Records equal to its lines and New equal to the
// distinct keys of a cleared table; Linked and Single hold those keys, ByCustomerYear every customer
// in every year. The records of BySupplierMonth, ByCustomerYear, Derived and Copied (after the first
// run of each kind) are written as CSV for links.mjs, which compares them with DuckDB and
// PostgreSQL. The figures go as name=value lines to --results.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "SsbHttp.h"
#include "SsbLineorder.h"

namespace molvex {
namespace {

using bench::AppendNumber;
using bench::AppendPadded;
using bench::StatisticValue;
using bench::TSsbLineorder;
using TClient = bench::TSsbClient;
using TClock = std::chrono::steady_clock;

constexpr uint64_t kSeed = 19920101;
constexpr int32_t kItemsPerRequest = 20000;
constexpr const char* kLinked = "Linked";
constexpr const char* kSingle = "Single";

struct TOptions {
    double ScaleFactor = 0.1;
    bench::TServerAddress Server{.Database = "Links", .UserAgent = "bench_links"};
    int32_t Batch = 10000;
    int32_t Runs = 3;
    int32_t Pid = 0;
    std::filesystem::path Out;
};

bool ReadOptions(int argc, char** argv, TOptions& options) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        std::string text;
        if (bench::OptionValue(argument, "--sf=", text)) {
            options.ScaleFactor = std::atof(text.c_str());
        } else if (bench::ReadServerOption(argument, options.Server)) {
            // --host=, --port=, --database=, --user=
        } else if (bench::OptionValue(argument, "--batch=", text)) {
            options.Batch = std::atoi(text.c_str());
        } else if (bench::OptionValue(argument, "--runs=", text)) {
            options.Runs = std::atoi(text.c_str());
        } else if (bench::OptionValue(argument, "--pid=", text)) {
            options.Pid = std::atoi(text.c_str());
        } else if (bench::OptionValue(argument, "--out=", text)) {
            options.Out = text;
        } else {
            std::fprintf(stderr,
                         "usage: bench_links --out=<directory> [--sf=<scale factor, 0.1>] [--host=<127.0.0.1>] "
                         "[--port=<8700>] [--database=<Links>] [--user=<Admin>] [--batch=<10000>] [--runs=<3>] "
                         "[--pid=<server pid>]\nThe password is read from MOLVEX_ADMIN_PASSWORD.\n");
            return false;
        }
    }
    return options.ScaleFactor > 0 && options.Batch > 0 && options.Runs > 0 && !options.Out.empty();
}

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

int64_t ServerResident(int32_t pid) {
    if (pid <= 0) return 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return 0;
}

// Every line as CSV for PostgreSQL's COPY and DuckDB's read_csv: the item numbers, the day as a
// date, the four values.
void WriteCsv(const TSsbLineorder& table, const std::vector<std::string>& days, const std::filesystem::path& path) {
    std::ofstream file(path, std::ios::binary);
    std::string text;
    for (size_t line = 0; line < table.Lines(); ++line) {
        const int32_t* items = table.Items(line);
        const double* values = table.Values(line);
        for (int level = 0; level < 3; ++level) AppendNumber(text, items[level]), text.push_back(',');
        text.append(days[static_cast<size_t>(items[3] - TSsbLineorder::kFirstDay)]);
        for (int field = 0; field < TSsbLineorder::kDoubles; ++field)
            text.push_back(','), AppendNumber(text, static_cast<int64_t>(values[field]));
        text.push_back('\n');
        if (text.size() > (1 << 20)) file.write(text.data(), static_cast<std::streamsize>(text.size())), text.clear();
    }
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

size_t DistinctKeys(const TSsbLineorder& table) {
    std::vector<TSsbLineorder::TKey> keys;
    keys.reserve(table.Lines());
    for (size_t line = 0; line < table.Lines(); ++line) {
        const int32_t* items = table.Items(line);
        keys.push_back({items[0], items[1], items[2], items[3]});
    }
    std::sort(keys.begin(), keys.end());
    return static_cast<size_t>(std::unique(keys.begin(), keys.end()) - keys.begin());
}

// ---- The model ----------------------------------------------------------------------------------

void CreateItems(TClient& client, const char* dimension, const char* prefix, int32_t count) {
    client.Ask("Create Dimension", std::string("Dimension=") + dimension);
    for (int32_t first = 1; first <= count; first += kItemsPerRequest) {
        std::string body = std::string("Dimension=") + dimension + "\nItem=";
        for (int32_t number = first; number < first + kItemsPerRequest && number <= count; ++number) {
            if (number > first) body.push_back(',');
            AppendPadded(body, prefix, number);
        }
        client.Ask("Create Items", std::move(body));
    }
}

void CreateTable(TClient& client, const std::string& name, const std::string& dimensions, const std::string& doubles) {
    client.Ask("Create Table", "Table=" + name + "\nDimension=" + dimensions + "\nDouble=" + doubles);
}

int64_t TableRecords(TClient& client, const std::string& table) {
    return std::atoll(
        TClient::FieldOfFirstRecord(client.Ask("Show Table", "Table=" + table), "Records").c_str());
}

// The years of the fact table's days, as the Year dimension names its items.
std::vector<std::string> Years(const std::vector<std::string>& days) {
    std::set<std::string> years;
    for (const std::string& day : days) years.insert(day.substr(0, 4));
    return {years.begin(), years.end()};
}

// ---- Writes and answers -------------------------------------------------------------------------

// Sends every body into table (the bodies name another table in their first line), each answer
// checked for its count of lines. Answers the New records summed.
int64_t Load(TClient& client, const std::vector<std::string>& bodies, const std::string& table) {
    const std::string head = "Table=" + table + "\nAdd=True\n";
    int64_t created = 0;
    for (const std::string& body : bodies) {
        const size_t first = body.find('\n') + 1;
        std::string request;
        request.reserve(head.size() + body.size() - first);
        request.append(head).append(body, first, std::string::npos);
        const int64_t lines = std::count(request.begin(), request.end(), '\n') - 2;
        const std::string answer = client.Ask("Set Records", std::move(request));
        if (StatisticValue(answer, "Records") != lines)
            throw std::runtime_error("Set Records into " + table + " answered " + answer.substr(0, 400) + " for " +
                                     std::to_string(lines) + " lines");
        created += StatisticValue(answer, "New");
    }
    return created;
}

// The number in an item name of the benchmark ("Supplier#000000012" is 12); other names as they are.
std::string ItemKey(const std::string& name) {
    const size_t hash = name.find('#');
    return hash == std::string::npos ? name : std::to_string(std::atoll(name.c_str() + hash + 1));
}

void AppendCsvValue(std::string& text, const boost::json::value& value) {
    if (value.is_string()) {
        text.append(ItemKey(std::string(value.as_string())));
    } else if (value.is_double()) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.17g", value.as_double());
        text.append(digits);
    } else {
        text.append(boost::json::serialize(value));
    }
}

// The records of a table over the given dimensions and fields as CSV (header, then one line per
// record, item numbers in place of the benchmark's names); answers the count.
size_t WriteRecords(TClient& client, const std::string& table, const std::string& dimensions,
                    const std::string& fields, const std::filesystem::path& path) {
    const std::string answer = client.Ask("Show Records", "Table=" + table + "\nDimension=" + dimensions +
                                                              "\nField=" + fields + "\nMaxRecords=100000000");
    const boost::json::value json = boost::json::parse(answer);
    const boost::json::object& result = json.as_object().at("result").as_object();
    std::string text;
    bool firstField = true;
    for (const boost::json::value& field : result.at("fields").as_array()) {
        if (!firstField) text.push_back(',');
        firstField = false;
        text.append(std::string(field.as_object().at("name").as_string()));
    }
    text.push_back('\n');
    const boost::json::array& records = result.at("records").as_array();
    for (const boost::json::value& record : records) {
        bool first = true;
        for (const boost::json::value& value : record.as_array()) {
            if (!first) text.push_back(',');
            first = false;
            AppendCsvValue(text, value);
        }
        text.push_back('\n');
    }
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file) throw std::runtime_error("cannot write " + path.string());
    return records.size();
}

class TResults {
public:
    explicit TResults(const std::filesystem::path& path) : FFile(path) {}
    template <typename T>
    void Add(const std::string& name, T value) {
        FFile << name << '=' << value << '\n';
        FFile.flush();
    }

private:
    std::ofstream FFile;
};

// The best (smallest) of the times and all of them, for the results.
void AddTimes(TResults& results, const std::string& name, const std::vector<double>& times) {
    results.Add(name + "_seconds", *std::min_element(times.begin(), times.end()));
    std::string all;
    for (const double time : times) all += (all.empty() ? "" : " ") + std::to_string(time);
    results.Add(name + "_all", all);
}

const char* kLinkA =
    "Link=LinkedBySupplierMonth\nSource=Linked\nDestination=BySupplierMonth\n"
    "Field=[Revenue].[Revenue],[Quantity].[Quantity]\nSum=Customer,Part\nDerivation=True";
const char* kLinkB =
    "Link=LinkedByCustomerYear\nSource=Linked\nDestination=ByCustomerYear\n"
    "Field=[Revenue].[Revenue],[Quantity].[Quantity]\nSum=Part,Supplier";
const char* kLinkDerived =
    "Link=DerivedBySupplierMonth\nSource=Linked\nDestination=Derived\nField=[Revenue].[Revenue]\n"
    "Sum=Customer,Part\nDerivation=True";

int Run(const TOptions& options) {
    const char* password = std::getenv("MOLVEX_ADMIN_PASSWORD");
    if (!password) throw std::runtime_error("MOLVEX_ADMIN_PASSWORD is not set");
    bool failed = false;
    const auto fail = [&failed](const std::string& message) {
        std::printf("FAILED: %s\n", message.c_str());
        failed = true;
    };
    std::filesystem::create_directories(options.Out);
    TResults results(options.Out / "ours.txt");

    std::printf("Links over HTTP at scale factor %g (%s:%s), %d records a request, %d runs\n", options.ScaleFactor,
                options.Server.Host.c_str(), options.Server.Port.c_str(), options.Batch, options.Runs);
    auto start = TClock::now();
    const TSsbLineorder table(options.ScaleFactor, kSeed);
    const size_t lines = table.Lines();
    const size_t keys = DistinctKeys(table);
    const std::vector<std::string> days = bench::SsbDayNames();
    WriteCsv(table, days, options.Out / "lineorder.csv");
    std::printf("  %zu lines, %zu distinct keys, generated and written as CSV in %.1f s\n", lines, keys,
                Seconds(start));
    results.Add("scale_factor", options.ScaleFactor);
    results.Add("lines", lines);
    results.Add("records", keys);
    results.Add("customers", table.Customers());
    results.Add("suppliers", table.Suppliers());
    results.Add("runs", options.Runs);

    TClient client(options.Server);
    client.Connect(password);
    results.Add("threads", TClient::FieldOfFirstRecord(client.Ask("Show System", ""), "DataServiceMaxThreadsPerQuery"));

    // The model, untimed.
    start = TClock::now();
    CreateItems(client, "Customer", "Customer#", table.Customers());
    CreateItems(client, "Part", "Part#", table.Parts());
    CreateItems(client, "Supplier", "Supplier#", table.Suppliers());
    const std::string fact = "Customer,Part,Supplier,Day";
    const std::string doubles = "Revenue,SupplyCost,Quantity,Discount";
    CreateTable(client, kLinked, fact, doubles);
    CreateTable(client, kSingle, fact, doubles);
    CreateTable(client, "BySupplierMonth", "Supplier,Month", "Revenue,Quantity");
    CreateTable(client, "ByCustomerYear", "Customer,Year", "Revenue,Quantity");
    CreateTable(client, "Derived", "Supplier,Month", "Revenue");
    CreateTable(client, "Copied", "Supplier,Month", "Revenue");
    const std::vector<std::string> years = Years(days);
    std::string filter = "Table=ByCustomerYear\nValue=[Revenue].[0],[Quantity].[0]\nFilter=";
    for (size_t at = 0; at < years.size(); ++at) filter += (at ? ",[Year].[" : "[Year].[") + years[at] + "]";
    client.Ask("Create Records", filter);
    const int64_t customerYears = static_cast<int64_t>(table.Customers()) * static_cast<int64_t>(years.size());
    if (TableRecords(client, "ByCustomerYear") != customerYears)
        fail("ByCustomerYear holds " + std::to_string(TableRecords(client, "ByCustomerYear")) +
             " records after Create Records, expected " + std::to_string(customerYears));
    client.Ask("Create Link", kLinkA);
    client.Ask("Create Link", kLinkB);
    std::printf("  model made in %.1f s (untimed): ByCustomerYear holds %lld records before the load\n",
                Seconds(start), static_cast<long long>(customerYears));

    start = TClock::now();
    const std::vector<std::string> bodies =
        bench::SetRecordsBodies(table, days, kLinked, 0, lines, static_cast<size_t>(options.Batch));
    std::printf("  request bodies built in %.2f s (untimed)\n", Seconds(start));
    const int64_t residentBefore = ServerResident(options.Pid);

    // The loads, alternating which side goes first.
    std::vector<double> linkedTimes;
    std::vector<double> singleTimes;
    bool loaded[2] = {false, false};
    for (int run = 0; run < options.Runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool linked = (run + turn) % 2 == 1;
            const std::string name = linked ? kLinked : kSingle;
            if (loaded[linked]) client.Ask("Clear Table", "Table=" + name);
            client.Open();
            start = TClock::now();
            const int64_t created = Load(client, bodies, name);
            const double seconds = Seconds(start);
            loaded[linked] = true;
            (linked ? linkedTimes : singleTimes).push_back(seconds);
            std::printf("  run %d, %-6s: %.2f s, %.0f records/s\n", run + 1, name.c_str(), seconds,
                        static_cast<double>(lines) / seconds);
            if (created != static_cast<int64_t>(keys))
                fail(name + " answered " + std::to_string(created) + " new records, expected " + std::to_string(keys));
        }
    }
    AddTimes(results, "linked", linkedTimes);
    AddTimes(results, "single", singleTimes);
    const int64_t residentAfter = ServerResident(options.Pid);
    results.Add("resident_before", residentBefore);
    results.Add("resident_after", residentAfter);
    for (const char* name : {kLinked, kSingle})
        if (TableRecords(client, name) != static_cast<int64_t>(keys))
            fail(std::string(name) + " holds " + std::to_string(TableRecords(client, name)) + " records, expected " +
                 std::to_string(keys));
    if (TableRecords(client, "ByCustomerYear") != customerYears)
        fail("ByCustomerYear holds " + std::to_string(TableRecords(client, "ByCustomerYear")) +
             " records after the load, expected " + std::to_string(customerYears));
    results.Add("a_records", WriteRecords(client, "BySupplierMonth", "Supplier,Month", "Revenue,Quantity",
                                          options.Out / "ours_a.csv"));
    results.Add("b_records", WriteRecords(client, "ByCustomerYear", "Customer,Year", "Revenue,Quantity",
                                          options.Out / "ours_b.csv"));

    // A derivation made over the filled table.
    std::vector<double> deriveTimes;
    for (int run = 0; run < options.Runs; ++run) {
        if (run > 0) {
            client.Ask("Delete Link", "Link=DerivedBySupplierMonth");
            client.Ask("Clear Table", "Table=Derived");
        }
        if (TableRecords(client, "Derived") != 0) fail("Derived is not empty before Create Link");
        client.Open();
        start = TClock::now();
        client.Ask("Create Link", kLinkDerived);
        deriveTimes.push_back(Seconds(start));
        std::printf("  run %d, Create Link with derivation: %.3f s\n", run + 1, deriveTimes.back());
        if (run == 0)
            results.Add("derived_records",
                        WriteRecords(client, "Derived", "Supplier,Month", "Revenue", options.Out / "ours_derived.csv"));
    }
    AddTimes(results, "derive", deriveTimes);

    // Copy Records of the same sums, sequential and parallel alternating.
    std::vector<double> copyTimes[2];
    bool copied = false;
    for (int run = 0; run < options.Runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool parallel = (run + turn) % 2 == 1;
            if (copied) client.Ask("Clear Table", "Table=Copied");
            client.Open();
            start = TClock::now();
            const std::string answer = client.Ask(
                "Copy Records", std::string("Source=Linked\nDestination=Copied\nSum=[Revenue].[Revenue]\nParallel=") +
                                    (parallel ? "True" : "False"));
            copyTimes[parallel].push_back(Seconds(start));
            copied = true;
            std::printf("  run %d, Copy Records, Parallel=%s: %.3f s, %lld records\n", run + 1,
                        parallel ? "True " : "False", copyTimes[parallel].back(),
                        static_cast<long long>(StatisticValue(answer, "Records")));
            if (run == 0) {
                const std::string name = parallel ? "copy_parallel" : "copy_sequential";
                results.Add(name + "_answered", StatisticValue(answer, "Records"));
                results.Add(name + "_records", WriteRecords(client, "Copied", "Supplier,Month", "Revenue",
                                                            options.Out / ("ours_" + name + ".csv")));
            }
        }
    }
    AddTimes(results, "copy_sequential", copyTimes[0]);
    AddTimes(results, "copy_parallel", copyTimes[1]);
    results.Add("failed", failed ? "true" : "false");
    return failed ? 1 : 0;
}

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) {
    molvex::TOptions options;
    if (!molvex::ReadOptions(argc, argv, options)) return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        return molvex::Run(options);
    } catch (const std::exception& error) {
        std::printf("FAILED: %s\n", error.what());
        return 1;
    }
}
