// Record queries over HTTP: the star schema's six consolidations of bench_ssb, one consolidation
// with totals and two tree consolidations asked of a running server as "Consolidate Records",
// "Consolidate Records With Totals" and "Consolidate Tree" requests, in the binary stream and in
// compact JSON, sequentially (PARALLEL=FALSE) and with the server's threads per query; then 16
// clients asking the first one at once. The tree questions: Revenue over the Part tree by year
// (ptree), and over the Customer tree with a filter on the region AMERICA (ctree). The server is
// started by bench/query_http.sh, which asks DuckDB the same questions in SQL
// (bench/duckdb/query_http.mjs, bench/duckdb/tree_queries.mjs) and compares the answers and times.
//
// The model is made untimed through the API, once: the dimensions Customer, Part and Supplier with
// the items the benchmark names ("Customer#000000001"), the Parts with the attributes
// "Manufacturer", "Category" and "Brand", the Suppliers with "Region" and "Nation" and in the tree
// Geography (regions above nations above suppliers), the database's fixed Day dimension, and the
// table Lineorder keyed by Customer, Part, Supplier and Day with the Doubles Revenue, SupplyCost,
// Quantity and Discount, written through "Set Records", then the trees Catalog of Part
// (manufacturer, category, brand, part) and Market of Customer (region, nation, city, customer)
// through "Set Tree Items", and saved with "Save Database". A server started later on the saved
// database already holds it: the load is skipped when "Show Table" counts the records the
// generator makes, and a tree is made only when "Show Trees" lacks it.
//
// Timed per question, format and thread count: the median of --runs requests on one keep-alive
// connection after one more that warms up, each from the first byte of the request sent to the
// last byte of the answer received and decoded into values (the stream read value by value as its
// field kinds say, the JSON parsed), as DuckDB's side times its query and the reading of its rows
// into JavaScript values; the canonical text of the rows is made after, as DuckDB's side makes its
// own after its clock stopped. The 16 clients each hold their own connection and session,
// connected before the clock starts, and ask the first question with PARALLEL=FALSE for --seconds;
// their rate is set against one client's over the same time.
//
// Written for the comparison: with --data the rows the table holds (a key written twice keeps its
// last line, as "Set Records" leaves it) and the dimensions' items with their attributes as CSV for
// DuckDB; with --answers each answer in a canonical text (one line per row, values separated by a
// TAB, numbers with 15 significant digits, rows sorted unless the question orders them), with
// --results the times. Checked here: every request answers 200, every run of a question answers as
// its first, and the stream and JSON answers agree. A failed check exits with 1.
#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "SsbHttp.h"
#include "SsbLineorder.h"

namespace molvex {
namespace {

using bench::AppendPadded;
using bench::Padded;
using bench::TSsbLineorder;
using TClient = bench::TSsbClient;
using TClock = std::chrono::steady_clock;

constexpr uint64_t kSeed = 19920101;
// Items per "Create Items" request while the model is made.
constexpr int32_t kItemsPerRequest = 20000;
constexpr const char* kTable = "Lineorder";
constexpr const char* kStream = "application/octet-stream";

struct TOptions {
    double ScaleFactor = 0.1;
    bench::TServerAddress Server{.Database = "Ssb", .UserAgent = "bench_query_http"};
    int32_t Runs = 5;
    int32_t Threads = 8;
    int32_t Clients = 16;
    double Seconds = 3;
    int32_t Batch = 10000;
    // Only the question of that name (for a profile); all when empty.
    std::string Query;
    std::filesystem::path Data;
    std::filesystem::path Answers;
    std::filesystem::path Results;
    // Each answer's bytes before its statistic, one file per question, format and thread count.
    std::filesystem::path Bytes;
    // The facts: whole, cents (Revenue and SupplyCost of two decimals) or days (the table keyed by
    // Day first, its records in day order).
    std::string Variant = "whole";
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
        } else if (value("--runs=", text)) {
            options.Runs = std::atoi(text.c_str());
        } else if (value("--threads=", text)) {
            options.Threads = std::atoi(text.c_str());
        } else if (value("--clients=", text)) {
            options.Clients = std::atoi(text.c_str());
        } else if (value("--seconds=", text)) {
            options.Seconds = std::atof(text.c_str());
        } else if (value("--batch=", text)) {
            options.Batch = std::atoi(text.c_str());
        } else if (value("--query=", text)) {
            options.Query = text;
        } else if (value("--data=", text)) {
            options.Data = text;
        } else if (value("--answers=", text)) {
            options.Answers = text;
        } else if (value("--results=", text)) {
            options.Results = text;
        } else if (value("--bytes=", text)) {
            options.Bytes = text;
        } else if (value("--variant=", text)) {
            options.Variant = text;
        } else {
            std::fprintf(stderr,
                         "usage: bench_query_http [--sf=<scale factor, 0.1>] [--host=<127.0.0.1>] [--port=<8700>] "
                         "[--database=<Ssb>] [--user=<Admin>] [--runs=<5>] [--threads=<8>] [--clients=<16>] "
                         "[--seconds=<3>] [--batch=<10000>] [--query=<q1 to q6, totals, ptree, ctree>] "
                         "[--data=<directory>] [--answers=<directory>] [--results=<file>] [--bytes=<directory>] "
                         "[--variant=<whole, cents, days>]\n"
                         "The password is read from MOLVEX_ADMIN_PASSWORD.\n");
            return false;
        }
    }
    const bool known = options.Variant == "whole" || options.Variant == "cents" || options.Variant == "days";
    return known && options.ScaleFactor > 0 && options.Runs > 0 && options.Threads > 0 && options.Clients > 0 &&
           options.Seconds > 0 && options.Batch > 0;
}

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// ---- The model ----------------------------------------------------------------------------------

// The benchmark's nations in the order of their keys, with their regions; the attributes are drawn
// from each item's key as bench_ssb draws them, so both benchmarks ask about the same shape.
constexpr const char* kRegions[] = {"AFRICA", "AMERICA", "ASIA", "EUROPE", "MIDDLE EAST"};
constexpr struct {
    const char* Name;
    int Region;
} kNations[] = {{"ALGERIA", 0},      {"ARGENTINA", 1},  {"BRAZIL", 1},  {"CANADA", 1},         {"EGYPT", 4},
                {"ETHIOPIA", 0},     {"FRANCE", 3},     {"GERMANY", 3}, {"INDIA", 2},          {"INDONESIA", 2},
                {"IRAN", 4},         {"IRAQ", 4},       {"JAPAN", 2},   {"JORDAN", 4},         {"KENYA", 0},
                {"MOROCCO", 0},      {"MOZAMBIQUE", 0}, {"PERU", 1},    {"CHINA", 2},          {"ROMANIA", 3},
                {"SAUDI ARABIA", 4}, {"VIETNAM", 2},    {"RUSSIA", 3},  {"UNITED KINGDOM", 3}, {"UNITED STATES", 1}};

uint64_t Mix(uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

struct TPart {
    std::string Manufacturer, Category, Brand;
};
TPart PartOf(int32_t key) {
    const uint64_t draw = Mix(static_cast<uint64_t>(key) * 3 + 1);
    const int32_t manufacturer = 1 + static_cast<int32_t>(draw % 5);
    const int32_t category = manufacturer * 10 + 1 + static_cast<int32_t>(draw / 5 % 5);
    const int32_t brand = category * 100 + 1 + static_cast<int32_t>(draw / 25 % 40);
    return {"MFGR#" + std::to_string(manufacturer), "MFGR#" + std::to_string(category),
            "MFGR#" + std::to_string(brand)};
}

size_t NationOf(int32_t key) { return Mix(static_cast<uint64_t>(key) * 3 + 2) % std::size(kNations); }

// A customer's place as the benchmark draws it: a nation, and one of its ten cities, named by the
// nation's first nine letters and a digit ("UNITED KI3").
struct TPlace {
    size_t Nation;
    std::string City;
};
TPlace PlaceOf(int32_t key) {
    const uint64_t draw = Mix(static_cast<uint64_t>(key) * 5 + 4);
    const size_t nation = draw % std::size(kNations);
    return {nation, std::string(kNations[nation].Name).substr(0, 9) + std::to_string(draw / 25 % 10)};
}

// Items with ten empty captions, then their attributes as name and value pairs.
void CreateItems(TClient& client, const char* dimension, const char* prefix, int32_t count,
                 const std::function<std::vector<std::string>(int32_t)>& attributes) {
    client.Ask("Create Dimension", std::string("Dimension=") + dimension);
    for (int32_t first = 1; first <= count; first += kItemsPerRequest) {
        std::string body = std::string("Dimension=") + dimension + "\n";
        for (int32_t key = first; key < first + kItemsPerRequest && key <= count; ++key) {
            AppendPadded(body.append("Item=["), prefix, key);
            body.append("].[].[].[].[].[].[].[].[].[].[]");
            for (const std::string& text : attributes(key)) body.append(".[").append(text).append("]");
            body.append("\n");
        }
        client.Ask("Create Items", std::move(body));
    }
}

void MakeModel(TClient& client, const TSsbLineorder& table, bool dayFirst) {
    CreateItems(client, "Customer", "Customer#", table.Customers(), [](int32_t) { return std::vector<std::string>{}; });
    CreateItems(client, "Part", "Part#", table.Parts(), [](int32_t key) {
        TPart part = PartOf(key);
        return std::vector<std::string>{"Manufacturer", part.Manufacturer, "Category",
                                        part.Category,  "Brand",           part.Brand};
    });
    CreateItems(client, "Supplier", "Supplier#", table.Suppliers(), [](int32_t key) {
        const auto& nation = kNations[NationOf(key)];
        return std::vector<std::string>{"Region", kRegions[nation.Region], "Nation", nation.Name};
    });
    std::string tree = "Dimension=Supplier\nTree=Geography\nCreate=True\nFieldSeparator=Semicolon\n";
    for (const char* region : kRegions) tree.append("Sum=[<Top>];[").append(region).append("]\n");
    for (const auto& nation : kNations)
        tree.append("Sum=[").append(kRegions[nation.Region]).append("];[").append(nation.Name).append("]\n");
    for (int32_t key = 1; key <= table.Suppliers(); ++key) {
        AppendPadded(tree.append("Item=[").append(kNations[NationOf(key)].Name).append("];["), "Supplier#", key);
        tree.append("]\n");
    }
    client.Ask("Set Tree Items", std::move(tree));
    client.Ask("Create Table",
               std::string("Table=") + kTable +
                   (dayFirst ? "\nDimension=Day,Customer,Part,Supplier" : "\nDimension=Customer,Part,Supplier,Day") +
                   "\nDouble=Revenue,SupplyCost,Quantity,Discount");
}

// The records "Show Table" counts in the table, -1 when the database has no such table.
int64_t TableRecords(TClient& client) {
    std::string answer;
    if (client.Post("Show Table", std::string("Table=") + kTable, answer) != 200) return -1;
    return std::atoll(TClient::FieldOfFirstRecord(answer, "Records").c_str());
}

// The trees the tree consolidations ask about: Catalog of Part (manufacturers above categories above
// brands above parts) and Market of Customer (regions above nations above cities above customers).
// They are made apart from the model, so that a database saved by a run from before them gets them.
constexpr const char* kPartTree = "Catalog";
constexpr const char* kCustomerTree = "Market";

bool HasTree(TClient& client, const char* dimension, const char* tree) {
    std::string answer;
    if (client.Post("Show Trees", std::string("Dimension=") + dimension, answer) != 200) return false;
    const boost::json::value json = boost::json::parse(answer);
    const boost::json::object& result = json.as_object().at("result").as_object();
    const boost::json::array& fields = result.at("fields").as_array();
    size_t column = 0;
    while (column < fields.size() && fields[column].as_object().at("name").as_string() != "Tree") ++column;
    for (const boost::json::value& record : result.at("records").as_array())
        if (column < record.as_array().size() && record.as_array()[column] == tree) return true;
    return false;
}

// One "Set Tree Items" for a tree over the count items of a dimension: path gives an item's sums,
// the top level first. Every sum is written before the sums and items below it, since a line
// names a parent that must exist.
void SetTree(TClient& client, const char* dimension, const char* tree, const char* prefix, int32_t count,
             const std::function<std::vector<std::string>(int32_t)>& path) {
    std::vector<std::string> sums;
    std::vector<std::set<std::string>> seen;
    std::string items;
    for (int32_t key = 1; key <= count; ++key) {
        const std::vector<std::string> names = path(key);
        if (sums.size() < names.size()) sums.resize(names.size()), seen.resize(names.size());
        for (size_t level = 0; level < names.size(); ++level)
            if (seen[level].insert(names[level]).second)
                sums[level]
                    .append("Sum=[")
                    .append(level ? names[level - 1] : "<Top>")
                    .append("];[")
                    .append(names[level])
                    .append("]\n");
        AppendPadded(items.append("Item=[").append(names.back()).append("];["), prefix, key);
        items.append("]\n");
    }
    std::string body =
        std::string("Dimension=") + dimension + "\nTree=" + tree + "\nCreate=True\nFieldSeparator=Semicolon\n";
    for (const std::string& level : sums) body.append(level);
    client.Ask("Set Tree Items", body.append(items));
}

// Whether a tree was missing and has been made.
bool MakeTrees(TClient& client, const TSsbLineorder& table) {
    bool made = false;
    if (!HasTree(client, "Part", kPartTree)) {
        SetTree(client, "Part", kPartTree, "Part#", table.Parts(), [](int32_t key) {
            TPart part = PartOf(key);
            return std::vector<std::string>{part.Manufacturer, part.Category, part.Brand};
        });
        made = true;
    }
    if (!HasTree(client, "Customer", kCustomerTree)) {
        SetTree(client, "Customer", kCustomerTree, "Customer#", table.Customers(), [](int32_t key) {
            TPlace place = PlaceOf(key);
            const auto& nation = kNations[place.Nation];
            return std::vector<std::string>{kRegions[nation.Region], nation.Name, place.City};
        });
        made = true;
    }
    return made;
}

void Load(TClient& client, const TSsbLineorder& table, int32_t batch, bool dayFirst) {
    MakeModel(client, table, dayFirst);
    const std::vector<std::string> days = bench::SsbDayNames();
    for (std::string& body :
         bench::SetRecordsBodies(table, days, kTable, 0, table.Lines(), static_cast<size_t>(batch))) {
        const int64_t lines = std::count(body.begin(), body.end(), '\n') - 1;
        const std::string answer = client.Ask("Set Records", std::move(body));
        if (bench::StatisticValue(answer, "Records") != lines)
            throw std::runtime_error("Set Records answered " + answer.substr(0, 400));
    }
}

// ---- Data for DuckDB ----------------------------------------------------------------------------

class TCsvFile {
public:
    explicit TCsvFile(const std::filesystem::path& path) : FPath(path), FFile(path, std::ios::binary) {}
    ~TCsvFile() { Flush(); }
    TCsvFile& operator<<(std::string_view text) {
        FText.append(text);
        if (FText.size() > (1 << 20)) Flush();
        return *this;
    }
    TCsvFile& operator<<(int64_t number) {
        bench::AppendNumber(FText, number);
        return *this;
    }
    TCsvFile& operator<<(int32_t number) { return *this << int64_t{number}; }
    TCsvFile& operator<<(double value) {
        bench::AppendValue(FText, value);
        return *this;
    }
    void Flush() {
        FFile.write(FText.data(), static_cast<std::streamsize>(FText.size()));
        FText.clear();
        if (!FFile) throw std::runtime_error("cannot write " + FPath.string());
    }

private:
    std::filesystem::path FPath;
    std::ofstream FFile;
    std::string FText;
};

// The records as the table holds them (the last line of each key) and the dimensions' items, keyed
// by the benchmark's keys; the days as ISO dates. Written once: a file "complete" marks it done, and
// says which columns it was written with, so that the files of an older run are written again.
constexpr std::string_view kDataColumns = "customers with city, nation and region";

void WriteData(const TSsbLineorder& table, const std::filesystem::path& directory) {
    std::string complete;
    std::getline(std::ifstream(directory / "complete"), complete);
    if (complete == kDataColumns) return;
    std::filesystem::create_directories(directory);
    const std::vector<std::string> days = bench::SsbDayNames();
    {
        TCsvFile file(directory / "customer.csv");
        file << "c_custkey,c_name,c_city,c_nation,c_region\n";
        for (int32_t key = 1; key <= table.Customers(); ++key) {
            const TPlace place = PlaceOf(key);
            const auto& nation = kNations[place.Nation];
            file << key << "," << Padded("Customer#", key) << "," << place.City << "," << nation.Name << ","
                 << kRegions[nation.Region] << "\n";
        }
    }
    {
        TCsvFile file(directory / "part.csv");
        file << "p_partkey,p_name,p_mfgr,p_category,p_brand\n";
        for (int32_t key = 1; key <= table.Parts(); ++key) {
            const TPart part = PartOf(key);
            file << key << "," << Padded("Part#", key) << "," << part.Manufacturer << "," << part.Category << ","
                 << part.Brand << "\n";
        }
    }
    {
        TCsvFile file(directory / "supplier.csv");
        file << "s_suppkey,s_name,s_nation,s_region\n";
        for (int32_t key = 1; key <= table.Suppliers(); ++key) {
            const auto& nation = kNations[NationOf(key)];
            file << key << "," << Padded("Supplier#", key) << "," << nation.Name << "," << kRegions[nation.Region]
                 << "\n";
        }
    }
    std::vector<uint32_t> lines(table.Lines());
    for (uint32_t line = 0; line < lines.size(); ++line) lines[line] = line;
    const auto key = [&table](uint32_t line) {
        const int32_t* items = table.Items(line);
        return TSsbLineorder::TKey{items[0], items[1], items[2], items[3]};
    };
    // Stable, so that the last line of a key is the last one written.
    std::stable_sort(lines.begin(), lines.end(), [&key](uint32_t a, uint32_t b) { return key(a) < key(b); });
    TCsvFile file(directory / "lineorder.csv");
    file << "lo_custkey,lo_partkey,lo_suppkey,lo_orderdate,lo_revenue,lo_supplycost,lo_quantity,lo_discount\n";
    for (size_t at = 0; at < lines.size(); ++at) {
        if (at + 1 < lines.size() && key(lines[at + 1]) == key(lines[at])) continue;
        const int32_t* items = table.Items(lines[at]);
        const double* values = table.Values(lines[at]);
        file << int64_t{items[0]} << "," << int64_t{items[1]} << "," << int64_t{items[2]} << ","
             << days[static_cast<size_t>(items[3] - TSsbLineorder::kFirstDay)];
        for (int field = 0; field < TSsbLineorder::kDoubles; ++field) file << "," << values[field];
        file << "\n";
    }
    file.Flush();
    std::ofstream(directory / "complete") << kDataColumns << "\n";
}

// ---- The questions ------------------------------------------------------------------------------

struct TQuery {
    const char* Name;
    const char* Command;
    std::vector<std::string> Lines;
    // The rows come in an order the question asks for, so they are compared in it.
    bool Ordered = false;
};

// The Part tree by year: a tree consolidation groups by its tree's dimension only, so each year is
// a column of its own, the Revenue of that year's days. Nulls=False leaves out the nodes without
// records, which a SQL roll-up has no group for.
std::vector<std::string> PartTreeByYear() {
    std::vector<std::string> lines = {std::string("TREE=[Part].[") + kPartTree + "]", "NULLS=FALSE"};
    for (int year = 1992; year <= 1998; ++year) {
        const std::string name = std::to_string(year);
        lines.push_back("GROUPSUM=[Revenue].[" + name + "],[0].[None],[Year].[" + name + "]");
    }
    return lines;
}

const std::vector<TQuery>& Queries() {
    static const std::vector<TQuery> queries = {
        {"q1", "Consolidate Records", {"DIMENSION=Year", "SUM=Revenue"}},
        {"q2", "Consolidate Records", {"DIMENSION=Year", "SUM=Revenue", "FILTER=[Supplier].[Geography].[AMERICA]"}},
        {"q3",
         "Consolidate Records",
         {"DIMENSION=Supplier", "DIMENSION=Year", "SUM=Revenue", "COUNT=Quantity.Lines", "MIN=Quantity.MinQuantity",
          "MAX=Quantity.MaxQuantity", "FILTERFIELD=[Discount].[GE].[1],[Discount].[LE].[3]"}},
        {"q4",
         "Consolidate Records",
         {"DIMENSION=Part", "SUM=Revenue", "SORT=[Revenue].[desc]", "MAXRECORDS=10"},
         true},
        {"q5",
         "Consolidate Records",
         {"DIMENSION=Month", "SUM=Revenue", "FILTERATTRIBUTE=[Part].[Category].[MFGR#12]"}},
        {"q6", "Consolidate Records", {"DIMENSION=Year", "COUNTITEMS=Customer"}},
        {"totals",
         "Consolidate Records With Totals",
         {"TOTALDIMENSION=Year", "DIMENSION=Supplier", "SUM=Revenue"},
         true},
        {"ptree", "Consolidate Tree", PartTreeByYear()},
        {"ctree",
         "Consolidate Tree",
         {std::string("TREE=[Customer].[") + kCustomerTree + "]", "SUM=Revenue",
          std::string("FILTER=[Customer].[") + kCustomerTree + "].[AMERICA]", "NULLS=FALSE"}},
    };
    return queries;
}

std::string Body(const TQuery& query, bool parallel) {
    std::string body = std::string("TABLE=") + kTable + "\n";
    for (const std::string& line : query.Lines) body.append(line).append("\n");
    body.append(parallel ? "PARALLEL=TRUE\n" : "PARALLEL=FALSE\n");
    return body;
}

// A number with 15 significant digits, as both sides print it.
void AppendValue(std::string& text, double value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.15g", value);
    text.append(digits);
}

// Whether two answers' rows agree: the same lines, their TAB-separated values equal as texts or as
// numbers within a relative 1e-12. The JSON answer writes fewer digits than a Double holds, so a sum
// with cents may print its 15th digit otherwise than the stream's exact value does.
bool SameRows(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    const auto number = [](std::string_view text, double& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size() && !text.empty();
    };
    for (size_t line = 0; line < a.size(); ++line) {
        if (a[line] == b[line]) continue;
        std::string_view x = a[line], y = b[line];
        while (true) {
            const size_t xEnd = std::min(x.find('\t'), x.size()), yEnd = std::min(y.find('\t'), y.size());
            const std::string_view u = x.substr(0, xEnd), v = y.substr(0, yEnd);
            double p = 0, q = 0;
            if (u != v &&
                !(number(u, p) && number(v, q) && std::fabs(p - q) <= 1e-12 * std::max(std::fabs(p), std::fabs(q))))
                return false;
            if (xEnd == x.size() || yEnd == y.size()) {
                if (xEnd != x.size() || yEnd != y.size()) return false;
                break;
            }
            x.remove_prefix(xEnd + 1);
            y.remove_prefix(yEnd + 1);
        }
    }
    return true;
}

// An answer decoded into rows, each as its canonical text line.
struct TRows {
    std::vector<std::string> Lines;
    bool Parallel = false;
    // The answer's bytes before its statistic (which holds times), for a comparison of two servers.
    std::string Bytes;
};

// The binary stream: length-prefixed UTF-8 strings and little-endian numbers, the fields with
// their kinds, the records, then the parts Output and Statistic and an end mark.
class TStreamReader {
public:
    explicit TStreamReader(std::string_view bytes) : FBytes(bytes) {}

    template <typename T>
    T Number() {
        if (FBytes.size() - FAt < sizeof(T)) throw std::runtime_error("the stream ends early");
        T value;
        std::memcpy(&value, FBytes.data() + FAt, sizeof(T));
        FAt += sizeof(T);
        return value;
    }
    std::string_view Text() {
        const auto length = static_cast<size_t>(Number<int32_t>());
        if (FBytes.size() - FAt < length) throw std::runtime_error("the stream ends early");
        const std::string_view text = FBytes.substr(FAt, length);
        FAt += length;
        return text;
    }
    void Expect(std::string_view mark) {
        if (Text() != mark) throw std::runtime_error("the stream has no part " + std::string(mark));
    }
    size_t At() const { return FAt; }

private:
    std::string_view FBytes;
    size_t FAt = 0;
};

// A stream answer's records as a client takes them: per field its kind, per value a number or a text.
struct TStreamAnswer {
    enum class TKind { Double, Int64, Integer, Boolean, String };
    struct TCell {
        double Number = 0;
        std::string Text;
    };
    std::vector<TKind> Kinds;
    std::vector<bool> Skipped;
    // Record after record, Kinds.size() values apiece.
    std::vector<TCell> Cells;
    size_t Records = 0;
    bool Parallel = false;
    size_t StatisticAt = 0;
};

TStreamAnswer ReadStream(const std::string& bytes, const std::vector<std::string>& skip) {
    using TKind = TStreamAnswer::TKind;
    TStreamReader stream(bytes);
    TStreamAnswer answer;
    stream.Expect("Fields");
    const int32_t fields = stream.Number<int32_t>();
    for (int32_t field = 0; field < fields; ++field) {
        const std::string_view name = stream.Text();
        const std::string_view kind = stream.Text();
        answer.Kinds.push_back(kind == "Double"    ? TKind::Double
                               : kind == "Int64"   ? TKind::Int64
                               : kind == "Integer" ? TKind::Integer
                               : kind == "Boolean" ? TKind::Boolean
                                                   : TKind::String);
        answer.Skipped.push_back(std::find(skip.begin(), skip.end(), name) != skip.end());
    }
    stream.Expect("Records");
    answer.Records = static_cast<size_t>(stream.Number<int32_t>());
    answer.Cells.resize(answer.Records * answer.Kinds.size());
    TStreamAnswer::TCell* cell = answer.Cells.data();
    for (size_t record = 0; record < answer.Records; ++record)
        for (const TKind kind : answer.Kinds) {
            switch (kind) {
                case TKind::Double:
                    cell->Number = stream.Number<double>();
                    break;
                case TKind::Int64:
                    cell->Number = static_cast<double>(stream.Number<int64_t>());
                    break;
                case TKind::Integer:
                    cell->Number = stream.Number<int32_t>();
                    break;
                case TKind::Boolean:
                    cell->Number = stream.Number<uint8_t>();
                    break;
                case TKind::String:
                    cell->Text = stream.Text();
                    break;
            }
            ++cell;
        }
    for (const char* part : {"Output", "Statistic"}) {
        if (std::string_view(part) == "Statistic") answer.StatisticAt = stream.At();
        stream.Expect(part);
        const int32_t count = stream.Number<int32_t>();
        for (int32_t index = 0; index < count; ++index)
            if (stream.Text() == "Parallel=True") answer.Parallel = true;
    }
    stream.Expect("End");
    return answer;
}

TRows StreamRows(const TStreamAnswer& answer, const std::string& bytes) {
    using TKind = TStreamAnswer::TKind;
    TRows rows;
    rows.Parallel = answer.Parallel;
    rows.Bytes = bytes.substr(0, answer.StatisticAt);
    rows.Lines.reserve(answer.Records);
    const TStreamAnswer::TCell* cell = answer.Cells.data();
    for (size_t record = 0; record < answer.Records; ++record) {
        std::string line;
        bool first = true;
        for (size_t field = 0; field < answer.Kinds.size(); ++field, ++cell) {
            if (answer.Skipped[field]) continue;
            if (!first) line.push_back('\t');
            first = false;
            switch (answer.Kinds[field]) {
                case TKind::Boolean:
                    line.append(cell->Number != 0 ? "true" : "false");
                    break;
                case TKind::String:
                    line.append(cell->Text);
                    break;
                default:
                    AppendValue(line, cell->Number);
            }
        }
        rows.Lines.push_back(std::move(line));
    }
    return rows;
}

TRows JsonRows(const boost::json::value& json, const std::string& text, const std::vector<std::string>& skip) {
    const boost::json::object& answer = json.as_object();
    const boost::json::object& result = answer.at("result").as_object();
    std::vector<bool> skipped;
    for (const boost::json::value& field : result.at("fields").as_array())
        skipped.push_back(std::find(skip.begin(), skip.end(), std::string_view(field.at("name").as_string())) !=
                          skip.end());
    TRows rows;
    const boost::json::array& records = result.at("records").as_array();
    rows.Lines.reserve(records.size());
    for (const boost::json::value& record : records) {
        std::string line;
        bool first = true;
        size_t field = 0;
        for (const boost::json::value& value : record.as_array()) {
            if (skipped.at(field++)) continue;
            if (!first) line.push_back('\t');
            first = false;
            if (value.is_string())
                line.append(value.as_string());
            else if (value.is_bool())
                line.append(value.as_bool() ? "true" : "false");
            else if (!value.is_null())
                AppendValue(line, value.to_number<double>());
        }
        rows.Lines.push_back(std::move(line));
    }
    if (const boost::json::value* statistic = answer.if_contains("statistic"))
        for (const boost::json::value& line : statistic->as_array())
            if (line.as_string() == "Parallel=True") rows.Parallel = true;
    rows.Bytes = text.substr(0, text.rfind(",\"statistic\":"));
    return rows;
}

enum class TFormat { Stream, Json };
const char* FormatName(TFormat format) { return format == TFormat::Stream ? "stream" : "json"; }

// One request, from its first byte sent to its answer decoded into values, as DuckDB's side times
// its query and the reading of its rows into JavaScript values; the seconds it took. The rows'
// canonical text, which only the comparison needs, is made after the clock stopped, as DuckDB's side
// makes its own.
TRows Ask(TClient& client, const TQuery& query, TFormat format, bool parallel, double& seconds) {
    // The total rows' text differs in form from SQL's; the levels, kinds and keys say the same.
    static const std::vector<std::string> skip = {"TotalText"};
    std::string body = Body(query, parallel);
    const auto start = TClock::now();
    std::string answer;
    const int status = client.Post(query.Command, std::move(body), answer, format == TFormat::Stream ? kStream : "");
    if (status != 200)
        throw std::runtime_error(std::string(query.Name) + " answered " + std::to_string(status) + ": " +
                                 answer.substr(0, 400));
    TRows rows;
    if (format == TFormat::Stream) {
        const TStreamAnswer values = ReadStream(answer, skip);
        seconds = Seconds(start);
        rows = StreamRows(values, answer);
    } else {
        const boost::json::value values = boost::json::parse(answer);
        seconds = Seconds(start);
        rows = JsonRows(values, answer, skip);
    }
    if (!query.Ordered) std::sort(rows.Lines.begin(), rows.Lines.end());
    return rows;
}

struct TMeasure {
    TRows Rows;
    double Median = 0;
    std::string Error;
};

TMeasure Measure(TClient& client, const TQuery& query, TFormat format, bool parallel, int32_t runs) {
    TMeasure measure;
    double seconds = 0;
    measure.Rows = Ask(client, query, format, parallel, seconds);
    std::vector<double> times;
    for (int32_t run = 0; run < runs; ++run) {
        const TRows rows = Ask(client, query, format, parallel, seconds);
        if (rows.Lines != measure.Rows.Lines || rows.Bytes != measure.Rows.Bytes)
            measure.Error = "run " + std::to_string(run + 1) + " answered otherwise than the first";
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    measure.Median = times[times.size() / 2];
    return measure;
}

// ---- Many clients -------------------------------------------------------------------------------

// The questions answered per second by that many clients asking at once for the given seconds, each
// on its own connection and session.
double Rate(const TOptions& options, const std::string& password, int32_t clients, int64_t& answered) {
    const TQuery& query = Queries().front();
    std::vector<std::unique_ptr<TClient>> sessions;
    for (int32_t client = 0; client < clients; ++client) {
        sessions.push_back(std::make_unique<TClient>(options.Server));
        sessions.back()->Connect(password);
    }
    std::vector<int64_t> counts(static_cast<size_t>(clients));
    std::vector<std::string> errors(static_cast<size_t>(clients));
    std::barrier start(clients + 1);
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    for (size_t client = 0; client < sessions.size(); ++client)
        threads.emplace_back([&, client] {
            start.arrive_and_wait();
            try {
                double seconds = 0;
                while (!stop.load(std::memory_order_relaxed)) {
                    Ask(*sessions[client], query, TFormat::Stream, false, seconds);
                    ++counts[client];
                }
            } catch (const std::exception& error) {
                errors[client] = error.what();
            }
        });
    start.arrive_and_wait();
    const auto begin = TClock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(options.Seconds));
    stop = true;
    for (std::thread& thread : threads) thread.join();
    const double seconds = Seconds(begin);
    for (const std::string& error : errors)
        if (!error.empty()) throw std::runtime_error(error);
    answered = 0;
    for (const int64_t count : counts) answered += count;
    return static_cast<double>(answered) / seconds;
}

void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::ofstream file(path, std::ios::binary);
    for (const std::string& line : lines) file << line << '\n';
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

int Run(const TOptions& options) {
    const char* password = std::getenv("MOLVEX_ADMIN_PASSWORD");
    if (!password) throw std::runtime_error("MOLVEX_ADMIN_PASSWORD is not set");
    bool failed = false;

    std::printf("Record queries over HTTP (%s:%s) on the SSB fact table at scale factor %g, %s\n",
                options.Server.Host.c_str(), options.Server.Port.c_str(), options.ScaleFactor,
                options.Variant == "cents"  ? "Revenue and SupplyCost in cents"
                : options.Variant == "days" ? "records in day order (Day the first level)"
                                            : "whole numbers");
    auto start = TClock::now();
    const TSsbLineorder table(options.ScaleFactor, kSeed, options.Variant == "cents");
    const size_t records = table.Expected().Records;
    std::printf("  %zu lines, %zu distinct keys, generated in %.1f s\n", table.Lines(), records, Seconds(start));

    TClient admin(options.Server);
    admin.Connect(password);
    const int64_t held = TableRecords(admin);
    bool save = false;
    if (held == static_cast<int64_t>(records)) {
        std::printf("  the saved database holds the table: load skipped\n");
    } else if (held >= 0) {
        throw std::runtime_error("the database holds " + std::to_string(held) + " records, expected " +
                                 std::to_string(records) + ": remove the saved run directory");
    } else {
        start = TClock::now();
        Load(admin, table, options.Batch, options.Variant == "days");
        admin.Open();
        if (const int64_t loaded = TableRecords(admin); loaded != static_cast<int64_t>(records))
            throw std::runtime_error("the table holds " + std::to_string(loaded) +
                                     " records after the load, expected " + std::to_string(records));
        std::printf("  model made, %zu lines written through Set Records in %.1f s (untimed)\n", table.Lines(),
                    Seconds(start));
        save = true;
    }
    start = TClock::now();
    if (MakeTrees(admin, table)) {
        std::printf("  the trees [Part].[%s] and [Customer].[%s] made through Set Tree Items in %.1f s (untimed)\n",
                    kPartTree, kCustomerTree, Seconds(start));
        save = true;
    }
    if (save) {
        start = TClock::now();
        admin.Ask("Save Database", "");
        std::printf("  database saved in %.1f s (untimed)\n", Seconds(start));
    }
    if (!options.Data.empty()) {
        start = TClock::now();
        WriteData(table, options.Data);
        std::printf("  data for DuckDB in %s (%.1f s)\n", options.Data.c_str(), Seconds(start));
    }
    if (!options.Answers.empty()) std::filesystem::create_directories(options.Answers);
    if (!options.Bytes.empty()) std::filesystem::create_directories(options.Bytes);
    std::ofstream results;
    if (!options.Results.empty()) {
        results.open(options.Results);
        results << "query,format,threads,median_ms,parallel,rows\n";
    }

    std::printf("\n  %-7s %-7s %8s %12s %9s %6s\n", "query", "format", "threads", "median", "parallel", "rows");
    for (const TQuery& query : Queries()) {
        if (!options.Query.empty() && options.Query != query.Name) continue;
        std::vector<std::string> first;
        for (const TFormat format : {TFormat::Stream, TFormat::Json}) {
            for (const int32_t threads : {1, options.Threads}) {
                const TMeasure measure = Measure(admin, query, format, threads > 1, options.Runs);
                if (!measure.Error.empty()) {
                    std::printf("  %-7s FAILED: %s\n", query.Name, measure.Error.c_str());
                    failed = true;
                }
                if (first.empty()) {
                    first = measure.Rows.Lines;
                } else if (!SameRows(measure.Rows.Lines, first)) {
                    std::printf("  %-7s FAILED: %s with %d threads answers otherwise than the stream with 1\n",
                                query.Name, FormatName(format), threads);
                    failed = true;
                }
                std::printf("  %-7s %-7s %8d %9.2f ms %9s %6zu\n", query.Name, FormatName(format), threads,
                            measure.Median * 1e3, measure.Rows.Parallel ? "yes" : "no", measure.Rows.Lines.size());
                const std::string tag =
                    std::string(query.Name) + "-" + FormatName(format) + "-" + std::to_string(threads);
                if (!options.Answers.empty()) WriteLines(options.Answers / (tag + ".txt"), measure.Rows.Lines);
                if (!options.Bytes.empty())
                    std::ofstream(options.Bytes / (tag + ".bin"), std::ios::binary) << measure.Rows.Bytes;
                if (results.is_open())
                    results << query.Name << ',' << FormatName(format) << ',' << threads << ',' << measure.Median * 1e3
                            << ',' << (measure.Rows.Parallel ? "true" : "false") << ',' << measure.Rows.Lines.size()
                            << '\n';
            }
        }
    }

    if (options.Query.empty() || options.Query == "q1") {
        int64_t oneAnswered = 0, manyAnswered = 0;
        const double one = Rate(options, password, 1, oneAnswered);
        const double many = Rate(options, password, options.Clients, manyAnswered);
        const int32_t cores = static_cast<int32_t>(std::thread::hardware_concurrency());
        const double goal = cores / 2.0 * one;
        std::printf(
            "\n  q1 PARALLEL=FALSE, stream: 1 client %.1f queries/s (%lld in %.0f s), %d clients %.1f "
            "queries/s (%lld): %.2f times one client, goal %.1f (%d cores / 2): %s\n",
            one, static_cast<long long>(oneAnswered), options.Seconds, options.Clients, many,
            static_cast<long long>(manyAnswered), many / one, goal, cores, many >= goal ? "met" : "MISSED");
        if (results.is_open())
            results << "clients,1," << one << "\nclients," << options.Clients << ',' << many << "\ncores," << cores
                    << '\n';
    }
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
