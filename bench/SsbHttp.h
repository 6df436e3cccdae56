#pragma once

// What the benchmarks that drive a running server over HTTP share: one client of the server (a
// keep-alive connection and the session it connected), the names the model gives the star schema's
// items, and the "Set Records" bodies that write the fact table of SsbLineorder.h.
//
// Used by bench_bulk_load and bench_query_http; both are clients of the server only and link no
// library of it.

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "SsbLineorder.h"

namespace molvex::bench {

// ---- Names and request bodies -------------------------------------------------------------------

inline void AppendNumber(std::string& text, int64_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

// A value as the shortest decimal that reads back as it (whole numbers without a point).
inline void AppendValue(std::string& text, double value) {
    if (value == static_cast<double>(static_cast<int64_t>(value)))
        return AppendNumber(text, static_cast<int64_t>(value));
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// A prefix and the number in nine digits, as the benchmark names its rows ("Customer#000000001").
inline void AppendPadded(std::string& text, std::string_view prefix, int32_t number) {
    char digits[9];
    for (int i = 8; i >= 0; --i, number /= 10) digits[i] = static_cast<char>('0' + number % 10);
    text.append(prefix).append(digits, sizeof digits);
}

inline std::string Padded(std::string_view prefix, int32_t number) {
    std::string text;
    AppendPadded(text, prefix, number);
    return text;
}

// The Day items' names (ISO dates) of the generator's day numbers, days since 1899-12-30.
inline std::vector<std::string> SsbDayNames() {
    using namespace std::chrono;
    std::vector<std::string> names;
    for (int32_t day = 0; day < TSsbLineorder::kDays; ++day) {
        const year_month_day date{sys_days{year{1899} / December / 30} + days{TSsbLineorder::kFirstDay + day}};
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
        names.emplace_back(text);
    }
    return names;
}

// The bodies of "Set Records" for the lines [first, end) into one table, batch lines each. The
// first line of a body names every item, since a request carries nothing over from another; a line
// carries its Customer and Day over from the line before when they are equal, as the lines of one
// order are.
inline std::vector<std::string> SetRecordsBodies(const TSsbLineorder& table, const std::vector<std::string>& days,
                                                 const std::string& tableName, size_t first, size_t end, size_t batch) {
    std::vector<std::string> bodies;
    for (size_t from = first; from < end; from += batch) {
        const size_t to = std::min(end, from + batch);
        std::string body;
        body.reserve((to - from) * 200 + 64);
        body.append("Table=").append(tableName).append("\n");
        for (size_t line = from; line < to; ++line) {
            const int32_t* items = table.Items(line);
            const int32_t* previous = line > from ? table.Items(line - 1) : nullptr;
            const double* values = table.Values(line);
            body.append("Record=");
            if (!previous || previous[0] != items[0]) {
                AppendPadded(body.append("[I].[Customer].["), "Customer#", items[0]);
                body.append("],");
            }
            AppendPadded(body.append("[I].[Part].["), "Part#", items[1]);
            AppendPadded(body.append("],[I].[Supplier].["), "Supplier#", items[2]);
            body.append("],");
            if (!previous || previous[3] != items[3])
                body.append("[I].[Day].[")
                    .append(days[static_cast<size_t>(items[3] - TSsbLineorder::kFirstDay)])
                    .append("],");
            // Whole numbers, or amounts of two decimals (SsbLineorder.h).
            static constexpr const char* kFields[] = {"Revenue", "SupplyCost", "Quantity", "Discount"};
            for (int field = 0; field < TSsbLineorder::kDoubles; ++field) {
                body.append(field ? ",[V].[" : "[V].[").append(kFields[field]).append("].[");
                AppendValue(body, values[field]);
                body.append("]");
            }
            body.append("\n");
        }
        bodies.push_back(std::move(body));
    }
    return bodies;
}

// ---- The client ---------------------------------------------------------------------------------

// The statistic value Name=<number> of a JSON answer, -1 when it has none.
inline int64_t StatisticValue(const std::string& answer, std::string_view name) {
    const std::string key = "\"" + std::string(name) + "=";
    const size_t at = answer.find(key);
    return at == std::string::npos ? -1 : std::atoll(answer.c_str() + at + key.size());
}

// Where the server listens and whom a client connects as.
struct TServerAddress {
    std::string Host = "127.0.0.1";
    std::string Port = "8700";
    std::string Database;
    std::string User = "Admin";
    std::string UserAgent;
};

// "<name><value>" (name such as "--sf="): the value, when the argument is that option.
inline bool OptionValue(std::string_view argument, std::string_view name, std::string& text) {
    if (argument.substr(0, name.size()) != name) return false;
    text = std::string(argument.substr(name.size()));
    return true;
}

// --host=, --port=, --database= and --user=: the server a client speaks to.
inline bool ReadServerOption(std::string_view argument, TServerAddress& server) {
    return OptionValue(argument, "--host=", server.Host) || OptionValue(argument, "--port=", server.Port) ||
           OptionValue(argument, "--database=", server.Database) || OptionValue(argument, "--user=", server.User);
}

// One keep-alive connection and the session it connected, as one client of the server.
class TSsbClient {
public:
    explicit TSsbClient(const TServerAddress& address) : FAddress(address), FStream(FContext) { Open(); }

    // A new connection for the same session: the server closes a keep-alive connection that stays
    // idle too long.
    void Open() {
        namespace asio = boost::asio;
        boost::beast::error_code ignored;
        FStream.socket().close(ignored);
        FBuffer.clear();
        asio::ip::tcp::resolver resolver(FContext);
        FStream.connect(resolver.resolve(FAddress.Host, FAddress.Port));
        FStream.socket().set_option(asio::ip::tcp::no_delay(true));
    }

    // The answer's status; its body in answer. The command name goes into the path as is, its
    // blanks encoded; accept, when given, asks for another answer format. The body is sent from
    // where it lies: a large one is neither copied nor freed between two requests.
    int Post(std::string_view command, std::string_view body, std::string& answer, std::string_view accept = {}) {
        namespace http = boost::beast::http;
        std::string target = "/api/";
        for (const char c : command) c == ' ' ? target.append("%20") : target.append(1, c);
        http::request<http::span_body<const char>> request{http::verb::post, target, 11};
        // The session is bound to the host, port and user agent it was made with.
        request.set(http::field::host, FAddress.Host + ":" + FAddress.Port);
        request.set(http::field::user_agent, FAddress.UserAgent);
        request.set(http::field::content_type, "text/plain");
        if (!accept.empty()) request.set(http::field::accept, accept);
        if (!FUid.empty()) request.set(http::field::authorization, "Uid " + FUid);
        request.keep_alive(true);
        request.body() = boost::span<const char>(body.data(), body.size());
        request.prepare_payload();
        http::write(FStream, request);
        http::response_parser<http::string_body> parser;
        parser.body_limit(boost::none);
        http::read(FStream, FBuffer, parser);
        answer = std::move(parser.get().body());
        return parser.get().result_int();
    }

    // The answer's body; throws when the status is not 200.
    std::string Ask(std::string_view command, std::string_view body, std::string_view accept = {}) {
        std::string answer;
        const int status = Post(command, body, answer, accept);
        if (status != 200)
            throw std::runtime_error(std::string(command) + " answered " + std::to_string(status) + ": " +
                                     answer.substr(0, 400));
        return answer;
    }

    void Connect(const std::string& password) {
        FUid.clear();
        const std::string answer =
            Ask("Connect", "Database=" + FAddress.Database + "\nUser=" + FAddress.User + "\nPassword=" + password);
        FUid = FieldOfFirstRecord(answer, "Uid");
    }

    // The value of a field in the first record of a JSON answer, as text.
    static std::string FieldOfFirstRecord(const std::string& answer, std::string_view field) {
        const boost::json::value json = boost::json::parse(answer);
        const boost::json::object& result = json.as_object().at("result").as_object();
        const boost::json::array& fields = result.at("fields").as_array();
        const boost::json::array& record = result.at("records").as_array().at(0).as_array();
        for (size_t index = 0; index < fields.size(); ++index) {
            if (fields[index].as_object().at("name").as_string() != field) continue;
            const boost::json::value& value = record.at(index);
            return value.is_string() ? std::string(value.as_string()) : boost::json::serialize(value);
        }
        throw std::runtime_error("no field " + std::string(field) + " in " + answer.substr(0, 400));
    }

private:
    const TServerAddress& FAddress;
    boost::asio::io_context FContext;
    boost::beast::tcp_stream FStream;
    boost::beast::flat_buffer FBuffer;
    std::string FUid;
};

}  // namespace molvex::bench
