// "Import Table", "Export Table" and a calculation step over HTTP: the Star Schema Benchmark's fact
// table (SsbLineorder.h) written as one comma-separated file, read by "Import Table" into a table
// whose dimensions hold every item and, with CreateItems, into a table over empty dimensions; the
// filled table written back by "Export Table"; then a calculation whose one step computes a Double
// of the records of 1997, beside the same "Update Records" sent directly. The server is started by
// bench/table_text.sh, which loads the same file into PostgreSQL, and DuckDB
// (bench/duckdb/table_text.mjs) times the same work and checks the figures this program leaves.
//
// The file: Customer, Part and Supplier as the model names them ("Customer#000000001"), the day as
// its ISO date (the Day item), then Revenue, SupplyCost, Quantity and Discount as whole numbers; no
// header, LF line ends. It is written to --out and linked into the database's file area
// (--files), so every system reads the very same bytes.
//
// The model, untimed: the dimensions Customer, Part and Supplier with every item (as bench_links
// makes them) and the table Fact keyed by Customer, Part, Supplier and Day. The import adds the
// values of a key that comes twice (Add=True), which DuckDB matches with SUM per key.
//
// Timed, --runs times each, the two kinds alternating:
// - "Import Table" into Fact, emptied by "Clear Table" (untimed) before each run;
// - "Import Table" with CreateItems=True into a new table over three new, empty dimensions (made
//   untimed before, deleted after);
// - "Export Table" of Fact to a comma-separated file with a header, names without brackets;
// - "Run Calculation" of a calculation whose step updates Fact's records of 1997, Net =
//   Revenue * (100 - Discount) / 100, beside "Update Records" with the same filter and visual
//   lines, 3 × --runs times each; Net is set to 0 over 1997 (untimed) before each run, so every run
//   writes every value.
//
// Checked here: each import answers Records equal to the lines, Errors=0, New equal to the distinct
// keys and DoubleSum equal to the sum of the four values over every line; Fact and every created
// table hold those keys; the export answers Records equal to them, and its file imported into a
// fresh table gives the same count and the same four sums; after the step and after the direct
// update Net's sum over 1997 is the same and not 0. The figures (sums, counts, times) go as
// name=value lines to <out>/ours.txt for table_text.mjs, which compares them with DuckDB's.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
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
constexpr const char* kFile = "lineorder.csv";
constexpr const char* kExportFile = "export.csv";
constexpr const char* kFact = "Fact";
constexpr const char* kDoubles = "Revenue,SupplyCost,Quantity,Discount";
constexpr const char* kNetFilter = "Filter=[Year].[1997]";
constexpr const char* kNetVisual = "Div(Mul(Field(Revenue),Sub(100,Field(Discount))),100)";

struct TOptions {
    double ScaleFactor = 0.1;
    bench::TServerAddress Server{.Database = "TableText", .UserAgent = "bench_table_text"};
    int32_t Runs = 3;
    int32_t Pid = 0;
    std::filesystem::path Out;
    std::filesystem::path Files;
    // The phases (import, create, export, step, direct; comma-separated) whose last run perf
    // records, each into <PerfOut>-<phase>.data.
    std::string Perf;
    std::string PerfOut = "perf";
};

bool ReadOptions(int argc, char** argv, TOptions& options) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        std::string text;
        if (bench::OptionValue(argument, "--sf=", text)) {
            options.ScaleFactor = std::atof(text.c_str());
        } else if (bench::ReadServerOption(argument, options.Server)) {
            // --host=, --port=, --database=, --user=
        } else if (bench::OptionValue(argument, "--runs=", text)) {
            options.Runs = std::atoi(text.c_str());
        } else if (bench::OptionValue(argument, "--pid=", text)) {
            options.Pid = std::atoi(text.c_str());
        } else if (bench::OptionValue(argument, "--out=", text)) {
            options.Out = text;
        } else if (bench::OptionValue(argument, "--files=", text)) {
            options.Files = text;
        } else if (bench::OptionValue(argument, "--perf=", text)) {
            options.Perf = text;
        } else if (bench::OptionValue(argument, "--perf-out=", text)) {
            options.PerfOut = text;
        } else {
            std::fprintf(stderr,
                         "usage: bench_table_text --out=<directory> --files=<the database's file area> "
                         "[--sf=<scale factor, 0.1>] [--host=<127.0.0.1>] [--port=<8700>] [--database=<TableText>] "
                         "[--user=<Admin>] [--runs=<3>] [--pid=<server pid>] [--perf=<phases: import,create,export,step,"
                         "direct> --perf-out=<path prefix, perf>]\n"
                         "The password is read from MOLVEX_ADMIN_PASSWORD.\n");
            return false;
        }
    }
    return options.ScaleFactor > 0 && options.Runs > 0 && !options.Out.empty() && !options.Files.empty();
}

// "perf record -g" on the server for as long as it lives, when the phase is the one asked for;
// the run it records is slowed by the sampling.
class TPerfRecord {
public:
    TPerfRecord(const TOptions& options, std::string_view phase, bool last) {
        if (!last || ("," + options.Perf + ",").find("," + std::string(phase) + ",") == std::string::npos ||
            options.Pid <= 0)
            return;
        const std::string pid = std::to_string(options.Pid);
        const std::string path = options.PerfOut + "-" + std::string(phase) + ".data";
        const char* arguments[] = {"perf", "record", "-g", "-q", "-p", pid.c_str(), "-o", path.c_str(), nullptr};
        if (posix_spawnp(&FPid, "perf", nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0) {
            std::printf("  perf could not be started\n");
            FPid = 0;
            return;
        }
        // Until perf has attached to the server's threads.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        std::printf("  perf records this run (%s) into %s\n", std::string(phase).c_str(), path.c_str());
    }
    ~TPerfRecord() {
        if (FPid <= 0) return;
        kill(FPid, SIGINT);
        int status = 0;
        waitpid(FPid, &status, 0);
    }

private:
    pid_t FPid = 0;
};

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

int64_t ServerResident(int32_t pid) {
    if (pid <= 0) return 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return 0;
}

// Every line as the model names its items, the values as whole numbers (they are, SsbLineorder.h).
void WriteCsv(const TSsbLineorder& table, const std::vector<std::string>& days, const std::filesystem::path& path) {
    std::ofstream file(path, std::ios::binary);
    std::string text;
    for (size_t line = 0; line < table.Lines(); ++line) {
        const int32_t* items = table.Items(line);
        const double* values = table.Values(line);
        AppendPadded(text, "Customer#", items[0]);
        AppendPadded(text.append(1, ','), "Part#", items[1]);
        AppendPadded(text.append(1, ','), "Supplier#", items[2]);
        text.append(1, ',').append(days[static_cast<size_t>(items[3] - TSsbLineorder::kFirstDay)]);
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

// The answer's "<file>: <name>=<number>" statistic, NaN when it has none (DoubleSum may be a
// fraction or carry an exponent).
double FileStatistic(const std::string& answer, const std::string& file, std::string_view name) {
    const std::string key = "\"" + file + ": " + std::string(name) + "=";
    const size_t at = answer.find(key);
    return at == std::string::npos ? std::nan("") : std::strtod(answer.c_str() + at + key.size(), nullptr);
}

void CreateItems(TClient& client, const std::string& dimension, const char* prefix, int32_t count) {
    client.Ask("Create Dimension", "Dimension=" + dimension);
    if (!prefix) return;
    for (int32_t first = 1; first <= count; first += kItemsPerRequest) {
        std::string body = "Dimension=" + dimension + "\nItem=";
        for (int32_t number = first; number < first + kItemsPerRequest && number <= count; ++number) {
            if (number > first) body.push_back(',');
            AppendPadded(body, prefix, number);
        }
        client.Ask("Create Items", std::move(body));
    }
}

int64_t TableRecords(TClient& client, const std::string& table) {
    return std::atoll(TClient::FieldOfFirstRecord(client.Ask("Show Table", "Table=" + table), "Records").c_str());
}

// The sums of the fields and the count of records of a table, over every year or with a filter,
// added up over the years the consolidation answers.
struct TSums {
    std::vector<double> Sums;
    int64_t Records = 0;
};
TSums Consolidate(TClient& client, const std::string& table, const std::string& fields, const std::string& filter) {
    std::string body = "Table=" + table + "\nDimension=Year\nSum=" + fields + "\nCount=Revenue.Records";
    if (!filter.empty()) body += "\n" + filter;
    const boost::json::value json = boost::json::parse(client.Ask("Consolidate Records", body));
    const boost::json::array& records = json.as_object().at("result").as_object().at("records").as_array();
    TSums sums;
    const size_t count = static_cast<size_t>(std::count(fields.begin(), fields.end(), ',') + 1);
    sums.Sums.assign(count, 0);
    for (const boost::json::value& record : records) {
        const boost::json::array& values = record.as_array();
        for (size_t field = 0; field < count; ++field) sums.Sums[field] += values.at(field + 1).to_number<double>();
        sums.Records += values.at(count + 1).to_number<int64_t>();
    }
    return sums;
}

bool Same(double a, double b) { return a == b || std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)); }

class TResults {
public:
    explicit TResults(const std::filesystem::path& path) : FFile(path) {}
    template <typename T>
    void Add(const std::string& name, T value) {
        FFile << name << '=' << value << '\n';
        FFile.flush();
    }
    void Add(const std::string& name, double value) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.17g", value);
        Add<const char*>(name, digits);
    }

private:
    std::ofstream FFile;
};

// The best (smallest) of the times and all of them, for the results.
void AddTimes(TResults& results, const std::string& name, const std::vector<double>& times) {
    results.Add(name + "_seconds", *std::min_element(times.begin(), times.end()));
    std::string all;
    for (const double time : times) all += (all.empty() ? "" : " ") + std::to_string(time);
    results.Add<const std::string&>(name + "_all", all);
}

std::string ImportBody(const std::string& table, const std::string& file, const std::string& customer,
                       const std::string& part, const std::string& supplier, int headers) {
    return "Table=" + table + "\nFile=" + file + "\nFieldSeparator=Comma\nHeaders=" + std::to_string(headers) +
           "\nAdd=True\nDimension=[" + customer + "].[Column1],[" + part + "].[Column2],[" + supplier +
           "].[Column3],[Day].[Column4]\nField=[Revenue].[Column5],[SupplyCost].[Column6],[Quantity].[Column7],"
           "[Discount].[Column8]";
}

int Run(const TOptions& options) {
    const char* password = std::getenv("MOLVEX_ADMIN_PASSWORD");
    if (!password) throw std::runtime_error("MOLVEX_ADMIN_PASSWORD is not set");
    bool failed = false;
    const auto fail = [&failed](const std::string& message) {
        std::printf("FAILED: %s\n", message.c_str());
        failed = true;
    };
    std::filesystem::create_directories(options.Out);
    std::filesystem::create_directories(options.Files);
    TResults results(options.Out / "ours.txt");

    std::printf("Table text files over HTTP at scale factor %g (%s:%s), %d runs\n", options.ScaleFactor,
                options.Server.Host.c_str(), options.Server.Port.c_str(), options.Runs);
    auto start = TClock::now();
    const TSsbLineorder table(options.ScaleFactor, kSeed);
    const size_t lines = table.Lines();
    const size_t keys = DistinctKeys(table);
    const std::vector<std::string> days = bench::SsbDayNames();
    WriteCsv(table, days, options.Out / kFile);
    std::filesystem::remove(options.Files / kFile);
    std::filesystem::create_hard_link(options.Out / kFile, options.Files / kFile);
    // What the import's DoubleSum must answer: every value of every line, in the file's order.
    double lineSum = 0;
    for (size_t line = 0; line < lines; ++line)
        for (int field = 0; field < TSsbLineorder::kDoubles; ++field) lineSum += table.Values(line)[field];
    std::printf("  %zu lines, %zu distinct keys, %.0f MB of CSV, generated and written in %.1f s\n", lines, keys,
                static_cast<double>(std::filesystem::file_size(options.Out / kFile)) / 1e6, Seconds(start));
    results.Add("scale_factor", options.ScaleFactor);
    results.Add("lines", lines);
    results.Add("records", keys);
    results.Add("runs", options.Runs);
    results.Add("file_bytes", std::filesystem::file_size(options.Out / kFile));

    TClient client(options.Server);
    client.Connect(password);
    results.Add("threads", TClient::FieldOfFirstRecord(client.Ask("Show System", ""), "DataServiceMaxThreadsPerQuery"));

    start = TClock::now();
    CreateItems(client, "Customer", "Customer#", table.Customers());
    CreateItems(client, "Part", "Part#", table.Parts());
    CreateItems(client, "Supplier", "Supplier#", table.Suppliers());
    client.Ask("Create Table", std::string("Table=") + kFact + "\nDimension=Customer,Part,Supplier,Day\nDouble=" +
                                   kDoubles);
    std::printf("  model made in %.1f s (untimed)\n", Seconds(start));
    const int64_t residentBefore = ServerResident(options.Pid);

    // Checks an import's answer against the file it read.
    const auto checkImport = [&](const std::string& label, const std::string& answer, const std::string& file,
                                 double expectedLines, double expectedNew, double expectedSum) {
        const double records = FileStatistic(answer, file, "Records");
        const double errors = FileStatistic(answer, file, "Errors");
        const double created = FileStatistic(answer, file, "New");
        const double sum = FileStatistic(answer, file, "DoubleSum");
        if (records != expectedLines || errors != 0 || created != expectedNew || !Same(sum, expectedSum))
            fail(label + " answered " + answer.substr(0, 400) + ", expected Records=" + std::to_string(expectedLines) +
                 ", Errors=0, New=" + std::to_string(expectedNew) + ", DoubleSum=" + std::to_string(expectedSum));
    };

    // The imports, alternating which kind goes first.
    std::vector<double> existingTimes;
    std::vector<double> createTimes;
    int64_t residentAfter = 0;
    for (int run = 0; run < options.Runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool create = (run + turn) % 2 == 1;
            const std::string suffix = std::to_string(run + 1);
            const std::string name = create ? "New" + suffix : kFact;
            if (create) {
                for (const char* dimension : {"NewCustomer", "NewPart", "NewSupplier"})
                    CreateItems(client, dimension + suffix, nullptr, 0);
                client.Ask("Create Table", "Table=" + name + "\nDimension=NewCustomer" + suffix + ",NewPart" + suffix +
                                               ",NewSupplier" + suffix + ",Day\nDouble=" + kDoubles);
            }
            std::string body = create ? ImportBody(name, kFile, "NewCustomer" + suffix, "NewPart" + suffix,
                                                   "NewSupplier" + suffix, 0) + "\nCreateItems=True"
                                      : ImportBody(name, kFile, "Customer", "Part", "Supplier", 0);
            // Emptied untimed, as DuckDB's and PostgreSQL's tables are before their COPY.
            if (!create && run > 0) client.Ask("Clear Table", "Table=" + name);
            if (!create && TableRecords(client, name) != 0) fail(name + " is not empty before the import");
            client.Open();
            double seconds = 0;
            std::string answer;
            {
                const TPerfRecord perf(options, create ? "create" : "import", run + 1 == options.Runs);
                start = TClock::now();
                answer = client.Ask("Import Table", std::move(body));
                seconds = Seconds(start);
            }
            (create ? createTimes : existingTimes).push_back(seconds);
            std::printf("  run %d, Import Table %-30s %.2f s, %.0f lines/s\n", run + 1,
                        create ? "with CreateItems (new dims):" : "into existing items:", seconds,
                        static_cast<double>(lines) / seconds);
            checkImport("Import Table into " + name, answer, kFile, static_cast<double>(lines),
                        static_cast<double>(keys), lineSum);
            if (TableRecords(client, name) != static_cast<int64_t>(keys))
                fail(name + " holds " + std::to_string(TableRecords(client, name)) + " records, expected " +
                     std::to_string(keys));
            if (!create) residentAfter = std::max(residentAfter, ServerResident(options.Pid));
            if (create) {
                client.Ask("Delete Table", "Table=" + name);
                for (const char* dimension : {"NewCustomer", "NewPart", "NewSupplier"})
                    client.Ask("Delete Dimension", "Dimension=" + std::string(dimension) + suffix);
            }
        }
    }
    AddTimes(results, "import_existing", existingTimes);
    AddTimes(results, "import_create", createTimes);
    results.Add("resident_before", residentBefore);
    results.Add("resident_after", residentAfter);

    const std::string fields = kDoubles;
    const TSums factSums = Consolidate(client, kFact, fields, "");
    for (size_t field = 0; field < factSums.Sums.size(); ++field)
        results.Add("sum_" + std::to_string(field), factSums.Sums[field]);
    results.Add("fact_records", factSums.Records);
    if (factSums.Records != static_cast<int64_t>(keys))
        fail("Fact's consolidation counts " + std::to_string(factSums.Records) + " records, expected " +
             std::to_string(keys));

    // The export, then its file read back into a fresh table.
    std::vector<double> exportTimes;
    for (int run = 0; run < options.Runs; ++run) {
        client.Open();
        std::string answer;
        {
            const TPerfRecord perf(options, "export", run + 1 == options.Runs);
            start = TClock::now();
            answer = client.Ask("Export Table", std::string("Table=") + kFact + "\nFile=" + kExportFile +
                                                    "\nFieldSeparator=Comma\nBrackets=False\nHeader=True");
            exportTimes.push_back(Seconds(start));
        }
        std::printf("  run %d, Export Table: %.2f s, %.0f records/s\n", run + 1, exportTimes.back(),
                    static_cast<double>(keys) / exportTimes.back());
        if (StatisticValue(answer, "Records") != static_cast<int64_t>(keys))
            fail("Export Table answered " + answer.substr(0, 400) + ", expected Records=" + std::to_string(keys));
    }
    AddTimes(results, "export", exportTimes);
    results.Add("export_bytes", std::filesystem::file_size(options.Files / kExportFile));
    client.Ask("Create Table", "Table=Back\nDimension=Customer,Part,Supplier,Day\nDouble=" + fields);
    const std::string back =
        client.Ask("Import Table", ImportBody("Back", kExportFile, "Customer", "Part", "Supplier", 1));
    double factTotal = 0;
    for (const double sum : factSums.Sums) factTotal += sum;
    checkImport("Import Table of the exported file", back, kExportFile, static_cast<double>(keys),
                static_cast<double>(keys), factTotal);
    const TSums backSums = Consolidate(client, "Back", fields, "");
    bool backSame = backSums.Records == factSums.Records;
    for (size_t field = 0; field < backSums.Sums.size(); ++field)
        backSame = backSame && Same(backSums.Sums[field], factSums.Sums[field]);
    if (!backSame) fail("the exported file imported back differs from Fact in its count or sums");
    results.Add("round_trip", backSame ? "equal" : "differs");
    client.Ask("Delete Table", "Table=Back");

    // The step against the same update sent directly.
    client.Ask("Create Table Double", std::string("Table=") + kFact + "\nDouble=Net");
    client.Ask("Create Calculation", "Calculation=NetPrice");
    client.Ask("Create Step", std::string("Calculation=NetPrice\nStep=Net1997\nTable=") + kFact);
    client.Ask("Set Step Filters", std::string("Calculation=NetPrice\nStep=Net1997\n") + kNetFilter);
    client.Ask("Set Step Visual", std::string("Calculation=NetPrice\nStep=Net1997\nGroup=Net\nGroupText=") + kNetVisual);
    const std::string direct = std::string("Table=") + kFact + "\n" + kNetFilter +
                               "\nVisualGroup=Net\nVisualGroupText=" + kNetVisual;
    const std::string reset = std::string("Table=") + kFact + "\n" + kNetFilter + "\nValue=[Net].[0]";
    std::vector<double> stepTimes;
    std::vector<double> directTimes;
    double netSums[2] = {0, 0};
    // A run takes a fraction of a second: three times the runs, so that the best of each side is
    // less at the mercy of a busy machine.
    const int stepRuns = 3 * options.Runs;
    for (int run = 0; run < stepRuns; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool step = (run + turn) % 2 == 0;
            client.Ask("Update Records", reset);
            if (Consolidate(client, kFact, "Net", kNetFilter).Sums[0] != 0) fail("Net is not 0 after its reset");
            client.Open();
            double seconds = 0;
            std::string answer;
            {
                const TPerfRecord perf(options, step ? "step" : "direct", run + 1 == stepRuns);
                start = TClock::now();
                answer = step ? client.Ask("Run Calculation", "Calculation=NetPrice")
                              : client.Ask("Update Records", direct);
                seconds = Seconds(start);
            }
            (step ? stepTimes : directTimes).push_back(seconds);
            const TSums net = Consolidate(client, kFact, "Net", kNetFilter);
            std::printf("  run %d, %-26s %.3f s, %lld records of 1997\n", run + 1,
                        step ? "Run Calculation (1 step):" : "Update Records (direct):", seconds,
                        static_cast<long long>(net.Records));
            if (!step && run == 0) results.Add("update_answered", StatisticValue(answer, "Records"));
            if (run == 0) {
                netSums[step] = net.Sums[0];
                results.Add("net_records", net.Records);
            }
            if (net.Sums[0] == 0) fail(std::string(step ? "the step" : "Update Records") + " left Net at 0");
        }
    }
    if (!Same(netSums[0], netSums[1]))
        fail("Net over 1997 is " + std::to_string(netSums[1]) + " after the step, " + std::to_string(netSums[0]) +
             " after Update Records");
    results.Add("net_sum_step", netSums[1]);
    results.Add("net_sum_direct", netSums[0]);
    AddTimes(results, "step", stepTimes);
    AddTimes(results, "direct", directTimes);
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
