// Bulk load over the API: the Star Schema Benchmark's fact table (SsbLineorder.h) written into a
// running server through "Set Records" over HTTP, as a client would write it, then saved and
// loaded again. The server is started by bench/bulk_load.sh, which compares the figures with
// PostgreSQL's COPY of the same rows (the CSV files this program writes with --csv).
//
// The model is made untimed through the API: the dimensions Customer, Part and Supplier with the
// items the benchmark names ("Customer#000000001"), the database's fixed Day dimension (items named
// as ISO dates), and the tables Lineorder and Lineorder1 to Lineorder4, each keyed by Customer,
// Part, Supplier and Day with the Doubles Revenue, SupplyCost, Quantity and Discount.
//
// Timed, each over keep-alive connections with requests of --batch records (10,000):
// - one client writes every line into Lineorder;
// - four clients, each with its own connection and session, write one quarter of the lines each
//   (contiguous ranges) into Lineorder1 to Lineorder4 at once, so both runs write the same rows;
// - "Save Database", then "Reload Database" (which reads the saved files back; it ends the
//   sessions, so the program connects again).
// The request bodies are built before the timing starts, and the time to build them is reported,
// so the client's own work is known and not counted; copying each into the buffer it is sent from
// is counted. A line carries its Customer and Day over from the line before when they are equal,
// as the lines of one order are.
//
// Checked: every request answers 200 with Records equal to its lines; afterwards and again after
// the reload, "Show Table" counts in each table the distinct keys of the lines written into it (for
// Lineorder the generator's own count). A failed check exits with 1. The figures are printed and,
// with --results, written as name=value lines for the script.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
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
constexpr int kClients = 4;
// Items per "Create Items" request while the model is made.
constexpr int32_t kItemsPerRequest = 20000;
constexpr double kGoalRecordsPerSecond = 1e6;
constexpr double kGoalSaveLoadRecordsPerSecond = 5e6;

struct TOptions {
    double ScaleFactor = 0.1;
    bench::TServerAddress Server{.Database = "Bulk", .UserAgent = "bench_bulk_load"};
    int32_t Batch = 10000;
    // The server's process, whose resident memory is read from /proc; none when 0.
    int32_t Pid = 0;
    std::filesystem::path Csv;
    std::filesystem::path Results;
    // "empty": the tables also carry the calculated fields Total and Note, without a visual;
    // "groups": with the visual Total = Add(Field(Revenue), Field(SupplyCost)), Note = Text(x).
    std::string Visual;
};

bool ReadOptions(int argc, char** argv, TOptions& options) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        const auto value = [&](std::string_view name, std::string& text) {
            return bench::OptionValue(argument, name, text);
        };
        std::string text;
        if (value("--sf=", text)) {
            options.ScaleFactor = std::atof(text.c_str());
        } else if (bench::ReadServerOption(argument, options.Server)) {
            // --host=, --port=, --database=, --user=
        } else if (value("--batch=", text)) {
            options.Batch = std::atoi(text.c_str());
        } else if (value("--pid=", text)) {
            options.Pid = std::atoi(text.c_str());
        } else if (value("--csv=", text)) {
            options.Csv = text;
        } else if (value("--results=", text)) {
            options.Results = text;
        } else if (value("--visual=", text) && (text == "empty" || text == "groups")) {
            options.Visual = text;
        } else {
            std::fprintf(stderr,
                         "usage: bench_bulk_load [--sf=<scale factor, 0.1>] [--host=<127.0.0.1>] [--port=<8700>] "
                         "[--database=<Bulk>] [--user=<Admin>] [--batch=<10000>] [--pid=<server pid>] "
                         "[--csv=<directory>] [--results=<file>] [--visual=<empty|groups>]\n"
                         "The password is read from MOLVEX_ADMIN_PASSWORD.\n");
            return false;
        }
    }
    return options.ScaleFactor > 0 && options.Batch > 0;
}

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// The resident memory of the server's process in bytes, 0 when unknown.
int64_t ServerResident(int32_t pid) {
    if (pid <= 0) return 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return 0;
}

// ---- Keys and the CSV for PostgreSQL ------------------------------------------------------------

// The distinct keys of the lines [first, end): the records a table holds after they are written.
size_t DistinctKeys(const TSsbLineorder& table, size_t first, size_t end) {
    std::vector<TSsbLineorder::TKey> keys;
    keys.reserve(end - first);
    for (size_t line = first; line < end; ++line) {
        const int32_t* items = table.Items(line);
        keys.push_back({items[0], items[1], items[2], items[3]});
    }
    std::sort(keys.begin(), keys.end());
    return static_cast<size_t>(std::unique(keys.begin(), keys.end()) - keys.begin());
}

// The same lines as CSV for PostgreSQL's COPY: the item numbers, the day as a date, the values.
void WriteCsv(const TSsbLineorder& table, const std::vector<std::string>& days, size_t first, size_t end,
              const std::filesystem::path& path) {
    std::ofstream file(path, std::ios::binary);
    std::string text;
    for (size_t line = first; line < end; ++line) {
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

// ---- The client ---------------------------------------------------------------------------------

// What the writes of one client gave.
struct TWrite {
    int64_t Records = 0;
    int64_t New = 0;
    int64_t ServerMilliseconds = 0;
    std::string Error;
};

// The "Set Records" bodies with their counts of record lines (the first line names the table),
// counted before the clock starts: the client's own work is not the server's rate.
struct TBodies {
    explicit TBodies(std::vector<std::string> texts) : Texts(std::move(texts)) {
        for (const std::string& text : Texts) Lines.push_back(std::count(text.begin(), text.end(), '\n') - 1);
    }
    std::vector<std::string> Texts;
    std::vector<int64_t> Lines;
};

// Sends the bodies one after the other, each answer checked for its count of lines. Each body is
// copied into one buffer the client reuses, as a client that makes its requests one at a time (or
// psql reading a file for COPY) holds them: on this kind of machine the kernel's first read of a
// page costs far more than the copy (1.8 MB sent from pages it never read took about 2.9 ms, from
// a reused buffer 0.4 ms), and the bodies built ahead each lie in pages of their own. The copy is
// timed.
void Send(TClient& client, const TBodies& bodies, TWrite& write) {
    try {
        std::string request;
        for (size_t index = 0; index < bodies.Texts.size(); ++index) {
            const int64_t lines = bodies.Lines[index];
            request.assign(bodies.Texts[index]);
            const std::string answer = client.Ask("Set Records", request);
            if (StatisticValue(answer, "Records") != lines)
                throw std::runtime_error("Set Records answered " + answer.substr(0, 400) + " for " +
                                         std::to_string(lines) + " lines");
            write.Records += lines;
            write.New += StatisticValue(answer, "New");
            write.ServerMilliseconds += StatisticValue(answer, "Server Milliseconds");
        }
    } catch (const std::exception& error) {
        write.Error = error.what();
    }
}

std::string TableName(int client) { return client < 0 ? "Lineorder" : "Lineorder" + std::to_string(client + 1); }

// Dimensions, items and empty tables; nothing of it is timed.
void MakeModel(TClient& client, const TSsbLineorder& table, const std::string& visual) {
    const struct {
        const char* Name;
        const char* Prefix;
        int32_t Count;
    } dimensions[] = {{"Customer", "Customer#", table.Customers()},
                      {"Part", "Part#", table.Parts()},
                      {"Supplier", "Supplier#", table.Suppliers()}};
    for (const auto& dimension : dimensions) {
        client.Ask("Create Dimension", std::string("Dimension=") + dimension.Name);
        for (int32_t first = 1; first <= dimension.Count; first += kItemsPerRequest) {
            std::string body = std::string("Dimension=") + dimension.Name + "\nItem=";
            for (int32_t number = first; number < first + kItemsPerRequest && number <= dimension.Count; ++number) {
                if (number > first) body.push_back(',');
                AppendPadded(body, dimension.Prefix, number);
            }
            client.Ask("Create Items", std::move(body));
        }
    }
    for (int index = -1; index < kClients; ++index) {
        client.Ask("Create Table", "Table=" + TableName(index) +
                                       "\nDimension=Customer,Part,Supplier,Day\n"
                                       "Double=Revenue,SupplyCost,Quantity,Discount" +
                                       (visual.empty() ? "" : ",Total\nString=Note"));
        if (visual == "groups")
            client.Ask("Set Table Visual", "Table=" + TableName(index) +
                                               "\nGroup=Total\nGroupText=Add(Field(Revenue), Field(SupplyCost))"
                                               "\nGroup=Note\nGroupText=Text(x)");
    }
}

// Each table's records as "Show Table" counts them, against the distinct keys written into it.
bool CheckTables(TClient& client, const std::array<size_t, kClients + 1>& expected, const char* when) {
    bool done = true;
    for (int index = -1; index < kClients; ++index) {
        const std::string records =
            TClient::FieldOfFirstRecord(client.Ask("Show Table", "Table=" + TableName(index)), "Records");
        const size_t want = expected[static_cast<size_t>(index + 1)];
        if (records != std::to_string(want)) {
            std::printf("FAILED %s: %s holds %s records, expected %zu\n", when, TableName(index).c_str(),
                        records.c_str(), want);
            done = false;
        }
    }
    return done;
}

class TResults {
public:
    explicit TResults(const std::filesystem::path& path) {
        if (!path.empty()) FFile.open(path);
    }
    template <typename T>
    void Add(const char* name, T value) {
        if (FFile.is_open()) FFile << name << '=' << value << '\n';
    }

private:
    std::ofstream FFile;
};

int Run(const TOptions& options) {
    const char* password = std::getenv("MOLVEX_ADMIN_PASSWORD");
    if (!password) throw std::runtime_error("MOLVEX_ADMIN_PASSWORD is not set");
    bool failed = false;

    std::printf("Bulk load of the SSB fact table at scale factor %g over HTTP (%s:%s), %d records a request\n",
                options.ScaleFactor, options.Server.Host.c_str(), options.Server.Port.c_str(), options.Batch);
    auto start = TClock::now();
    const TSsbLineorder table(options.ScaleFactor, kSeed);
    const size_t lines = table.Lines();
    std::array<size_t, kClients + 1> expected{};
    expected[0] = table.Expected().Records;
    std::array<size_t, kClients + 1> bounds{};
    for (int client = 0; client <= kClients; ++client)
        bounds[static_cast<size_t>(client)] = lines * static_cast<size_t>(client) / kClients;
    for (size_t client = 0; client < kClients; ++client)
        expected[client + 1] = DistinctKeys(table, bounds[client], bounds[client + 1]);
    std::printf("  %zu lines, %zu distinct keys (quarters %zu, %zu, %zu, %zu), generated in %.1f s\n", lines,
                expected[0], expected[1], expected[2], expected[3], expected[4], Seconds(start));
    const std::vector<std::string> days = bench::SsbDayNames();
    if (!options.Csv.empty()) {
        start = TClock::now();
        std::filesystem::create_directories(options.Csv);
        for (size_t client = 0; client < kClients; ++client)
            WriteCsv(table, days, bounds[client], bounds[client + 1],
                     options.Csv / ("lineorder" + std::to_string(client + 1) + ".csv"));
        std::printf("  CSV for PostgreSQL written in %.1f s to %s\n", Seconds(start), options.Csv.c_str());
    }

    TClient admin(options.Server);
    admin.Connect(password);
    start = TClock::now();
    MakeModel(admin, table, options.Visual);
    std::printf("  model made in %.1f s (untimed)\n", Seconds(start));

    start = TClock::now();
    const TBodies single(
        bench::SetRecordsBodies(table, days, TableName(-1), 0, lines, static_cast<size_t>(options.Batch)));
    std::vector<TBodies> quarters;
    for (size_t client = 0; client < kClients; ++client)
        quarters.emplace_back(bench::SetRecordsBodies(table, days, TableName(static_cast<int>(client)), bounds[client],
                                                      bounds[client + 1], static_cast<size_t>(options.Batch)));
    const double buildSeconds = Seconds(start);
    size_t bodyBytes = 0;
    for (const std::string& body : single.Texts) bodyBytes += body.size();
    std::printf("  request bodies built before timing: %.2f s for %zu lines twice, %.1f M lines/s; %.1f MB a pass\n",
                buildSeconds, lines, 2 * static_cast<double>(lines) / buildSeconds / 1e6,
                static_cast<double>(bodyBytes) / 1e6);

    const int64_t residentBefore = ServerResident(options.Pid);

    // One client into Lineorder.
    TClient one(options.Server);
    one.Connect(password);
    TWrite write;
    start = TClock::now();
    Send(one, single, write);
    const double oneSeconds = Seconds(start);
    if (!write.Error.empty()) throw std::runtime_error(write.Error);
    if (write.New != static_cast<int64_t>(expected[0])) {
        std::printf("FAILED: %lld new records answered, expected %zu\n", static_cast<long long>(write.New),
                    expected[0]);
        failed = true;
    }
    const double oneRate = static_cast<double>(lines) / oneSeconds;
    std::printf("  1 client:  %zu lines in %.2f s, %.0f records/s (server's own time %.2f s)\n", lines, oneSeconds,
                oneRate, static_cast<double>(write.ServerMilliseconds) / 1e3);

    // Four clients into four tables, a quarter each, all connected before the clock starts.
    std::vector<std::unique_ptr<TClient>> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.push_back(std::make_unique<TClient>(options.Server));
        clients.back()->Connect(password);
    }
    std::array<TWrite, kClients> writes;
    std::vector<std::thread> threads;
    start = TClock::now();
    for (size_t client = 0; client < kClients; ++client)
        threads.emplace_back([&, client] { Send(*clients[client], quarters[client], writes[client]); });
    for (std::thread& thread : threads) thread.join();
    const double fourSeconds = Seconds(start);
    int64_t serverMilliseconds = 0;
    for (size_t client = 0; client < kClients; ++client) {
        if (!writes[client].Error.empty()) throw std::runtime_error(writes[client].Error);
        serverMilliseconds += writes[client].ServerMilliseconds;
        if (writes[client].New != static_cast<int64_t>(expected[client + 1])) {
            std::printf("FAILED: %s answered %lld new records, expected %zu\n",
                        TableName(static_cast<int>(client)).c_str(), static_cast<long long>(writes[client].New),
                        expected[client + 1]);
            failed = true;
        }
    }
    const double fourRate = static_cast<double>(lines) / fourSeconds;
    std::printf("  4 clients: %zu lines in %.2f s, %.0f records/s (server's own time %.2f s summed)\n", lines,
                fourSeconds, fourRate, static_cast<double>(serverMilliseconds) / 1e3);
    admin.Open();
    failed = !CheckTables(admin, expected, "after the writes") || failed;
    const int64_t residentAfter = ServerResident(options.Pid);

    size_t records = 0;
    for (const size_t count : expected) records += count;
    start = TClock::now();
    admin.Ask("Save Database", "");
    const double saveSeconds = Seconds(start);
    start = TClock::now();
    admin.Ask("Reload Database", "");
    const double loadSeconds = Seconds(start);
    admin.Connect(password);
    failed = !CheckTables(admin, expected, "after the reload") || failed;
    const int64_t residentLoaded = ServerResident(options.Pid);
    const double saveRate = static_cast<double>(records) / saveSeconds;
    const double loadRate = static_cast<double>(records) / loadSeconds;
    std::printf("  save: %zu records in %.2f s, %.0f records/s; reload: %.2f s, %.0f records/s\n", records, saveSeconds,
                saveRate, loadSeconds, loadRate);
    if (options.Pid > 0)
        std::printf("  server resident: %.1f MB before, %.1f MB after the writes, %.1f MB after the reload\n",
                    static_cast<double>(residentBefore) / 1e6, static_cast<double>(residentAfter) / 1e6,
                    static_cast<double>(residentLoaded) / 1e6);
    std::printf(
        "  goals: 1 client %s (%.2f M of 1 M records/s), 4 clients faster than 1 %s (%.2fx), save %s and "
        "load %s (5 M records/s)\n",
        oneRate >= kGoalRecordsPerSecond ? "met" : "MISSED", oneRate / 1e6, fourRate > oneRate ? "met" : "MISSED",
        fourRate / oneRate, saveRate >= kGoalSaveLoadRecordsPerSecond ? "met" : "MISSED",
        loadRate >= kGoalSaveLoadRecordsPerSecond ? "met" : "MISSED");

    TResults results(options.Results);
    results.Add("scale_factor", options.ScaleFactor);
    results.Add("lines", lines);
    results.Add("records", expected[0]);
    results.Add("build_lines_per_second", 2 * static_cast<double>(lines) / buildSeconds);
    results.Add("one_seconds", oneSeconds);
    results.Add("one_records_per_second", oneRate);
    results.Add("four_seconds", fourSeconds);
    results.Add("four_records_per_second", fourRate);
    results.Add("saved_records", records);
    results.Add("save_seconds", saveSeconds);
    results.Add("save_records_per_second", saveRate);
    results.Add("load_seconds", loadSeconds);
    results.Add("load_records_per_second", loadRate);
    results.Add("resident_before", residentBefore);
    results.Add("resident_after", residentAfter);
    results.Add("resident_loaded", residentLoaded);
    results.Add("failed", failed ? "true" : "false");
    if (failed) std::printf("\nA check failed: the figures above are not valid.\n");
    return failed ? 1 : 0;
}

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) {
    molvex::TOptions options;
    if (!molvex::ReadOptions(argc, argv, options)) return 2;
    // Progress shows line by line also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        return molvex::Run(options);
    } catch (const std::exception& error) {
        std::printf("FAILED: %s\n", error.what());
        return 1;
    }
}
