/*
 * Carries out the command line's database tasks on a running server, through its HTTP interface
 * and in the name of the user SysTech. The control file supplies the port, the address and the TLS
 * settings from which TApiClient is built. Each task first picks the databases a session may be
 * opened on, then TSysTechSession connects to one, sends the commands with the uid it got, and
 * disconnects in its destructor. Every request has its own connection; Exchange sends it and
 * ReadAnswer turns the JSON reply into a TApiAnswer. The directories in the control file change
 * only after the server has carried out the command.
 */
#include "app/DatabaseCommands.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

#include "app/ConfigCommand.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilScramble.h"
#include "foundation/UtilString.h"
#include "server/ServerSettings.h"

namespace molvex {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace json = boost::json;
using tcp = asio::ip::tcp;

// Starts the messages of these commands on both streams. The table of databases is printed without
// it.
constexpr char16_t kClientPrefix[] = u"MolvexServer: ";
constexpr auto kConnectTimeout = std::chrono::seconds(10);
// A load or save of a large database takes its time; the bound only ends a server that hangs.
constexpr auto kRequestTimeout = std::chrono::minutes(30);
// A session belongs to a database, so the commands on the database list need one loaded.
constexpr char16_t kNoSession[] =
    u"No database of the control file is loaded; name a loaded one for the session of SysTech with DATABASE=.";
// Far above any listing of databases or any error output.
constexpr uint64_t kMaxAnswerBytes = 64 * 1024 * 1024;

// The line is written in one piece and flushed at once, so messages on standard output and
// standard error keep their order when both go to the same place.
void ClientLine(std::FILE* stream, const TString& line) {
    const std::string bytes = StrToUtf8(line) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// A string is taken without its JSON quotes and null becomes an empty text. Anything else keeps
// its JSON form, so the number 12 gives "12" and a nested array its whole source.
TString JsonText(const json::value& value) {
    if (value.is_string()) return Utf8ToStr(std::string(value.as_string()));
    if (value.is_null()) return TString();
    return Utf8ToStr(json::serialize(value));
}

// The answer's output: "error.data" of a failure, "result" of a success.
void ReadAnswer(int status, const std::string& body, TApiAnswer& answer) {
    // Starts from an empty answer, because callers reuse one TApiAnswer for several commands and
    // old fields or records would otherwise remain in front of the new ones.
    answer = TApiAnswer();
    answer.Status = status;
    std::error_code failure;
    const json::value document = json::parse(body, failure);
    if (failure || !document.is_object()) {
        // A body that is not a JSON object, such as a proxy's error page, is handed on as text:
        // status 502 with the body "Bad gateway" gives "HTTP 502: Bad gateway".
        answer.Output.push_back(u"HTTP " + IntToStr(status) + (body.empty() ? TString() : u": " + Utf8ToStr(body)));
        return;
    }
    const json::object& root = document.as_object();
    if (const json::value* error = root.if_contains("error"); error != nullptr && error->is_object()) {
        if (const json::value* data = error->as_object().if_contains("data"); data != nullptr && data->is_array())
            for (const json::value& line : data->as_array()) answer.Output.push_back(JsonText(line));
        // The message is only the fallback. It is used when "data" is absent, is no array or has
        // no entries.
        if (answer.Output.empty())
            if (const json::value* message = error->as_object().if_contains("message"))
                answer.Output.push_back(JsonText(*message));
    }
    if (const json::value* result = root.if_contains("result"); result != nullptr && result->is_object()) {
        const json::object& part = result->as_object();
        // A field without a name still adds an empty one. Values are found by position, so
        // skipping it would shift the names after it against the values of the records.
        if (const json::value* fields = part.if_contains("fields"); fields != nullptr && fields->is_array())
            for (const json::value& field : fields->as_array())
                answer.Fields.push_back(field.is_object() && field.as_object().if_contains("name")
                                            ? JsonText(field.as_object().at("name"))
                                            : TString());
        if (const json::value* records = part.if_contains("records"); records != nullptr && records->is_array())
            for (const json::value& record : records->as_array()) {
                // A record that is no array becomes an empty list, so the number of records stays
                // that of the answer.
                TStringList values;
                if (record.is_array())
                    for (const json::value& value : record.as_array()) values.push_back(JsonText(value));
                answer.Records.push_back(std::move(values));
            }
    }
    // Ensures that an answer with another status than 200 has at least one line of output, from
    // which the callers make their error text.
    if (status != 200 && answer.Output.empty()) answer.Output.push_back(u"HTTP " + IntToStr(status));
}

// The value of the named field in the first record; empty when there is none.
TString FirstValue(const TApiAnswer& answer, TStringView field) {
    // The position of the name among the fields is the position of the value in the record. A
    // missing field, no records and a record too short for the position all give an empty text, so
    // callers cannot tell these cases from an empty value.
    const auto at = std::find_if(answer.Fields.begin(), answer.Fields.end(),
                                 [field](const TString& name) { return StrSameNoTrim(name, field); });
    if (at == answer.Fields.end() || answer.Records.empty()) return TString();
    const size_t index = static_cast<size_t>(at - answer.Fields.begin());
    return index < answer.Records[0].size() ? answer.Records[0][index] : TString();
}

// Joins the lines into one for an error message: "a" and "b" become "a; b".
TString AnswerText(const TStringList& output) {
    TString text;
    for (const TString& line : output) text += (text.empty() ? u"" : u"; ") + line;
    return text;
}

// The command name in the path: blanks as "%20".
std::string CommandPath(const TString& command) {
    // "Show Databases" becomes "/api/Show%20Databases". Only blanks are encoded and other
    // characters pass as they are, so a new command name with characters reserved in a URL needs
    // more encoding here.
    std::string path = "/api/";
    for (char c : StrToUtf8(command)) {
        if (c == ' ')
            path += "%20";
        else
            path += c;
    }
    return path;
}

// A template, so that the plain and the TLS connection share one exchange. True means that an HTTP
// answer arrived and was read, whatever its status; false means that sending or receiving failed,
// with the reason in failure.
template <class TStream>
bool Exchange(TStream& stream, const std::string& host, const TString& command, const TStringList& lines,
              const std::string& uid, TApiAnswer& answer, beast::error_code& failure) {
    http::request<http::string_body> request{http::verb::post, CommandPath(command), 11};
    request.set(http::field::host, host);
    request.set(http::field::content_type, "text/plain; charset=utf-8");
    request.set(http::field::accept, "application/json");
    // Connect is sent with an empty uid, as no session exists yet. The later commands name their
    // session here.
    if (!uid.empty()) request.set(http::field::authorization, "Uid " + uid);
    // Run opens a new connection for each request, so the server is told not to wait for another
    // one on this.
    request.keep_alive(false);
    // The body carries one parameter a line. A line break inside a value would split it into two
    // parameters, so breaks are removed before the closing one is added.
    for (const TString& line : lines) request.body() += StrToUtf8(StrRemoveLineBreaks(line)) + "\n";
    // Sets the content length from the body, so it has to follow the last change of the body.
    request.prepare_payload();
    beast::get_lowest_layer(stream).expires_after(kRequestTimeout);
    http::write(stream, request, failure);
    if (failure) return false;
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Has to be set before the read, as it replaces the parser's own smaller default. A longer
    // body makes the read fail instead of filling the memory.
    parser.body_limit(kMaxAnswerBytes);
    http::read(stream, buffer, parser, failure);
    if (failure) return false;
    ReadAnswer(static_cast<int>(parser.get().result_int()), parser.get().body(), answer);
    return true;
}

// The password of SysTech: never from the command line.
TString SysTechPassword() {
    // A variable that is set but empty counts as not set and leads to the prompt.
    if (const char* given = std::getenv("MOLVEX_SYSTECH_PASSWORD"); given != nullptr && *given != 0)
        return Utf8ToStr(given);
    return ReadSecretLine(u"Password of SysTech: ");
}

TString LastName(const TString& directory) {
    // Normalising alone keeps a trailing separator, and such a path has no file name, so the
    // parent is taken then: "/data/sales/" and "/data/sales/." both give "sales".
    std::filesystem::path path = std::filesystem::path(StrToUtf8(directory)).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    return Utf8ToStr(path.filename().string());
}

// The command in a session of SysTech on a database, closed again afterwards, unless the command
// closed it (an unload closes the sessions on its database).
class TSysTechSession {
public:
    // Keeps only a reference, so the client has to outlive the session. Both callers declare the
    // client first, which destroys it last.
    explicit TSysTechSession(const TApiClient& client) : FClient(client) {}
    // Runs on every way out of the callers, their error returns included. An empty uid means that
    // no session was opened or that the command has already closed it. The result is dropped,
    // since the outcome of the command is already decided.
    ~TSysTechSession() {
        if (FUid.empty()) return;
        TApiAnswer ignored;
        TString error;
        FClient.Run(u"Disconnect", {}, FUid, ignored, error);
    }
    TSysTechSession(const TSysTechSession&) = delete;
    TSysTechSession& operator=(const TSysTechSession&) = delete;

    // Opens the session on the first of the databases that is loaded. notFound tells that none was.
    bool Open(const TStringList& databases, const TString& password, TString& error, bool& notFound) {
        // Three outcomes: true with the uid stored, false with an error, or false with notFound
        // set. In the last case error is empty, because each request clears it, so callers have to
        // look at notFound first.
        notFound = false;
        for (const TString& database : databases) {
            TApiAnswer answer;
            if (!FClient.Run(u"Connect", {u"Database=" + database, u"User=SysTech", u"Password=" + password}, "",
                             answer, error))
                return false;
            if (answer.Succeeded()) {
                FUid = StrToUtf8(FirstValue(answer, u"Uid"));
                return true;
            }
            // Only this exact first line moves on to the next database. Any other refusal, a wrong
            // password for instance, ends the search at once, so the same password is not tried on
            // the remaining databases.
            if (!answer.Output.empty() && answer.Output[0] == u"Error: Database not found.") {
                FNotFound = AnswerText(answer.Output);
                continue;
            }
            error = AnswerText(answer.Output);
            return false;
        }
        notFound = true;
        return false;
    }
    // Joins the two levels of failure for the callers: a request that got no answer and an answer
    // that reports an error both return false with the reason in error.
    bool Run(const TString& command, const TStringList& lines, TApiAnswer& answer, TString& error) {
        if (!FClient.Run(command, lines, FUid, answer, error)) return false;
        if (!answer.Succeeded()) error = AnswerText(answer.Output);
        return answer.Succeeded();
    }
    // After a command that closed the session.
    void Closed() { FUid.clear(); }
    // The server's answer to the last database that was not found.
    const TString& NotFound() const { return FNotFound; }

private:
    const TApiClient& FClient;
    std::string FUid;
    TString FNotFound;
};

// Reads the control file anew, changes its directories and writes it; the lines to print go to shown.
bool UpdateDirectories(const TString& controlFile, const TString& directory, bool add, TString& shown, TString& error) {
    TServerSettings settings;
    if (!settings.LoadControlFile(controlFile, error)) {
        if (error.empty()) error = u"File '" + controlFile + u"' not found.";
        return false;
    }
    // A copy, because the removal below clears the list in the settings and rebuilds it from this
    // one.
    const TStringList before = settings.Directories();
    // Two spellings of a directory count as one when either comparison accepts them. The same test
    // decides whether it is listed and which entries are removed, so the two cannot disagree.
    const auto same = [&directory](const TString& entry) {
        return StrSameNoTrim(entry, directory) || StrSamePath(entry, directory);
    };
    const bool listed = std::any_of(before.begin(), before.end(), same);
    // Nothing is to be done when an entry to add is listed (true, true) or one to remove is not
    // (false, false). That is a success, and the file is not written.
    if (add == listed) {
        shown = u"database directory " + directory + (add ? u" already" : u" not") + u" in control file " + controlFile;
        return true;
    }
    if (add) {
        settings.AddDirectory(directory);
    } else {
        // The list is rebuilt from all entries that do not match, in their old order. Duplicates
        // of the directory therefore go together.
        settings.ClearDirectories();
        for (const TString& entry : before)
            if (!same(entry)) settings.AddDirectory(entry);
    }
    if (!settings.SaveControlFile(controlFile, error)) return false;
    shown =
        u"database directory " + directory + (add ? u" added to" : u" removed from") + u" control file " + controlFile;
    return true;
}

void PrintTable(const TApiAnswer& answer) {
    const TStringList columns = {u"Database", u"Directory", u"Loaded", u"Saved"};
    std::vector<size_t> indexes;
    std::vector<size_t> widths;
    for (const TString& column : columns) {
        // Columns are found by name, so the server may send its fields in any order and with
        // others between them. A missing column gets the index after the last field, which cell
        // shows as blank.
        const auto at = std::find_if(answer.Fields.begin(), answer.Fields.end(),
                                     [&column](const TString& name) { return StrSameNoTrim(name, column); });
        indexes.push_back(static_cast<size_t>(at - answer.Fields.begin()));
        widths.push_back(column.size());
    }
    const auto cell = [&](const TStringList& record, size_t column) {
        return indexes[column] < record.size() ? record[indexes[column]] : TString();
    };
    for (const TStringList& record : answer.Records)
        for (size_t column = 0; column < columns.size(); ++column)
            widths[column] = std::max(widths[column], cell(record, column).size());
    // The header and the records go through the same function, with text supplying the cell of a
    // column, so both are padded alike.
    const auto line = [&](const std::function<TString(size_t)>& text) {
        TString row;
        for (size_t column = 0; column < columns.size(); ++column) {
            TString value = text(column);
            // Pads to the widest cell plus two blanks: with "warehouse" (9) as the longest name,
            // the first column takes 11. No value is cut, as the width is the maximum over all
            // cells and the heading. The last column stays unpadded to avoid trailing blanks.
            if (column + 1 < columns.size()) value.resize(widths[column] + 2, u' ');
            row += value;
        }
        ClientLine(stdout, row);
    };
    line([&](size_t column) { return columns[column]; });
    for (const TStringList& record : answer.Records) line([&](size_t column) { return cell(record, column); });
}

}  // namespace

TApiClient::TApiClient(const TServerSettings& settings)
    : FPort(settings.DataServicePort()),
      FTls(settings.Tls()),
      FCertificateFile(settings.IndyTlsCertificateFile()),
      FRootCertificateFile(settings.IndyTlsRootCertificateFile()) {
    // The built-in server binds only the listed addresses when any are listed.
    const TStringList& ips = settings.IndyIps();
    const auto listed = [&ips](const char16_t* ip) { return std::find(ips.begin(), ips.end(), ip) != ips.end(); };
    FHost = ips.empty() || listed(u"127.0.0.1") ? "127.0.0.1" : listed(u"::1") ? "::1" : StrToUtf8(ips.front());
}

// Only opens a connection and drops it, without a TLS handshake or a request. True therefore says
// that something accepts connections on the port, not that it will answer a command. An address
// that cannot be parsed gives false.
bool TApiClient::Listening() const {
    asio::io_context context;
    beast::tcp_stream stream(context);
    beast::error_code failure;
    const asio::ip::address address = asio::ip::make_address(FHost, failure);
    if (failure) return false;
    stream.expires_after(kConnectTimeout);
    stream.connect(tcp::endpoint(address, static_cast<uint16_t>(FPort)), failure);
    return !failure;
}

// True means that an answer was received, even one that reports an error, so the caller still has
// to check the answer. False means that there is none, and error names the step that failed, the
// address and the system's message.
bool TApiClient::Run(const TString& command, const TStringList& lines, const std::string& uid, TApiAnswer& answer,
                     TString& error) const {
    error.clear();
    asio::io_context context;
    beast::error_code failure;
    const asio::ip::address address = asio::ip::make_address(FHost, failure);
    const tcp::endpoint endpoint(address, static_cast<uint16_t>(FPort));
    // An IPv6 address stands in brackets in the Host header, "[::1]", because its colons would
    // otherwise read as the start of a port.
    const std::string host = address.is_v6() ? "[" + FHost + "]" : FHost;
    // Captures failure by reference, so the message is that of the step that failed last. For the
    // same reason the address parsed above is checked only after this definition.
    const auto fail = [&](const TString& what) {
        error = what + u" (" + Utf8ToStr(FHost) + u" port " + IntToStr(FPort) + u"): " + Utf8ToStr(failure.message());
        return false;
    };
    if (failure) return fail(u"Invalid server address");
    if (!FTls) {
        beast::tcp_stream stream(context);
        stream.expires_after(kConnectTimeout);
        stream.connect(endpoint, failure);
        if (failure) return fail(u"No server answers on the data port");
        if (!Exchange(stream, host, command, lines, uid, answer, failure)) return fail(u"Request failed");
        return true;
    }

    asio::ssl::context tls(asio::ssl::context::tls_client);
    // A client context accepts any certificate unless verification is switched on.
    tls.set_verify_mode(asio::ssl::verify_peer);
    // The system's certificate store is not loaded, so without this file there would be nothing to
    // verify against and the handshake could only fail with a less helpful message.
    if (FCertificateFile.empty()) {
        error = u"TLS is enabled, but no certificate file is set to trust the server by.";
        return false;
    }
    // The configured certificate is trusted by itself, even when a CA issued it.
    tls.load_verify_file(StrToUtf8(FCertificateFile), failure);
    if (!failure && !FRootCertificateFile.empty()) tls.load_verify_file(StrToUtf8(FRootCertificateFile), failure);
    if (failure) return fail(u"Cannot read the certificate");
    // OpenSSL by default wants a chain that ends in a self-signed root. The flag lets it stop at
    // any certificate in the store, and so at the configured one. It has to be set before the
    // handshake, which does the verifying.
    X509_STORE_set_flags(SSL_CTX_get_cert_store(tls.native_handle()), X509_V_FLAG_PARTIAL_CHAIN);
    beast::ssl_stream<beast::tcp_stream> stream(context, tls);
    beast::get_lowest_layer(stream).expires_after(kConnectTimeout);
    beast::get_lowest_layer(stream).connect(endpoint, failure);
    if (failure) return fail(u"No server answers on the data port");
    stream.handshake(asio::ssl::stream_base::client, failure);
    if (failure) return fail(u"TLS handshake failed");
    if (!Exchange(stream, host, command, lines, uid, answer, failure)) return fail(u"Request failed");
    // The answer is complete by now, and many peers close the connection without the closing TLS
    // message, so an error here does not turn the command into a failure.
    beast::error_code ignored;
    stream.shutdown(ignored);
    return true;
}

// Returns the exit code: 0 on success, 1 after any failure. What can be checked locally is checked
// first, so the password is asked for only when a session can be tried.
int RunDatabaseCommand(const TCommandLine& commandLine, const TString& controlFile) {
    const TString name = kClientPrefix;
    const auto fail = [&name](const TString& error) {
        ClientLine(stderr, name + error);
        return 1;
    };
    const TDatabaseTask task = commandLine.DatabaseTask;
    const TString value = StrTrim(commandLine.DatabaseTaskValue);
    // Only loading and unloading change which directories are in use, so the option has no effect
    // on the other tasks.
    const bool update =
        commandLine.UpdateDirectories && (task == TDatabaseTask::dtLoad || task == TDatabaseTask::dtUnload);
    if (task != TDatabaseTask::dtList && value.empty()) return fail(u"No database or directory given.");
    // There is no default, because the choice decides whether changes in memory are kept or lost.
    if (task == TDatabaseTask::dtUnload && !commandLine.UnloadSaveGiven)
        return fail(u"UNLOADDATABASE needs SAVE=TRUE or SAVE=FALSE.");
    // Checked before the server is asked for anything, so that it does not load or unload a
    // database whose directory could then not be recorded.
    if (update && controlFile.empty()) return fail(u"UPDATE needs a control file (CONTROLFILE=).");

    TServerSettings settings;
    TString error;
    if (!controlFile.empty() && !settings.LoadControlFile(controlFile, error))
        return fail(error.empty() ? u"File '" + controlFile + u"' not found." : error);
    if (!settings.DataService()) return fail(u"The data service is not enabled in the control file.");
    const TApiClient client(settings);

    // The commands on one database run in a session on it; the others need a session on any.
    TStringList databases;
    const bool onDatabase =
        task == TDatabaseTask::dtSave || task == TDatabaseTask::dtReload || task == TDatabaseTask::dtUnload;
    // An explicit database for the session is used alone. Otherwise the last names of the listed
    // directories serve as database names, "/data/sales" as "sales", and are tried in the order of
    // the control file.
    if (onDatabase)
        databases.push_back(value);
    else if (!commandLine.SessionDatabase.empty())
        databases.push_back(commandLine.SessionDatabase);
    else
        for (const TString& directory : settings.Directories()) databases.push_back(LastName(directory));

    if (databases.empty()) return fail(kNoSession);
    TSysTechSession session(client);
    bool notFound = false;
    if (!session.Open(databases, SysTechPassword(), error, notFound)) {
        // For a task on one database the server's own answer fits, as the user named that
        // database. For the others the databases were only a means to get a session, so the hint
        // about DATABASE= is shown.
        if (!notFound) return fail(error);
        return fail(onDatabase ? session.NotFound() : TString(kNoSession));
    }

    TApiAnswer answer;
    TString shown;
    switch (task) {
        case TDatabaseTask::dtList:
            if (!session.Run(u"Show Databases", {}, answer, error)) return fail(error);
            PrintTable(answer);
            return 0;
        case TDatabaseTask::dtLoad: {
            // The same absolute path goes to the server and into the control file, so both refer
            // to one directory.
            const TString directory = AbsoluteDirectory(value);
            if (!session.Run(u"Load Database", {u"Directory=" + directory}, answer, error)) return fail(error);
            if (update && !UpdateDirectories(controlFile, directory, true, shown, error)) return fail(error);
            break;
        }
        case TDatabaseTask::dtSave:
            if (!session.Run(u"Save Database", {}, answer, error)) return fail(error);
            break;
        case TDatabaseTask::dtReload:
            if (!session.Run(u"Reload Database", {}, answer, error)) return fail(error);
            break;
        case TDatabaseTask::dtUnload: {
            TString directory;
            // The directory has to be asked for before the unload, because the session needed to
            // ask ends with it. The user gave only the database name, while the control file lists
            // directories.
            if (update) {
                if (!session.Run(u"Show Database", {}, answer, error)) return fail(error);
                directory = FirstValue(answer, u"Directory");
            }
            const bool unloaded =
                session.Run(u"Unload Database", {commandLine.UnloadSave ? u"SAVE=TRUE" : u"SAVE=FALSE"}, answer, error);
            // Forgets the uid, so that the destructor does not send Disconnect for a session that
            // is gone. After a failed unload the uid stays and the session is closed as usual.
            if (unloaded) session.Closed();
            if (!unloaded) return fail(error);
            if (update && !directory.empty() && !UpdateDirectories(controlFile, directory, false, shown, error))
                return fail(error);
            break;
        }
        case TDatabaseTask::dtNone:
            return 1;
    }
    ClientLine(stdout, name + u"OK");
    if (!shown.empty()) ClientLine(stdout, name + shown);
    return 0;
}

// False means that the server was not used and nothing was done: the control file could not be
// loaded, the data service is off or nothing listens. The exit code is then untouched. True means
// that the request was dealt with here, successfully or not, and the exit code is set.
bool RunCreateDatabaseOnServer(const TCommandLine& commandLine, const TString& controlFile, int& exitCode) {
    const TString name = kClientPrefix;
    // Returns true because a failure after this point is final: a server is listening, so the
    // caller must not take the command as still to be done.
    const auto fail = [&](const TString& error) {
        ClientLine(stderr, name + error);
        exitCode = 1;
        return true;
    };
    TServerSettings settings;
    TString error;
    if (!controlFile.empty() && !settings.LoadControlFile(controlFile, error)) return false;
    if (!settings.DataService()) return false;
    const TApiClient client(settings);
    if (!client.Listening()) return false;

    const TString directory = AbsoluteDirectory(commandLine.CreateDatabaseDirectory);
    const TString databaseName = LastName(directory);
    TString password;
    const char* given = std::getenv("MOLVEX_ADMIN_PASSWORD");
    // An empty variable counts as not set, so Admin never gets an empty password by way of it.
    const bool generated = given == nullptr || *given == 0;
    // Long enough that guessing it is hopeless, short enough to type.
    password = generated ? NewLongToken().substr(0, 24) : Utf8ToStr(given);
    if (commandLine.UpdateDirectories && controlFile.empty())
        return fail(u"UPDATE needs a control file (CONTROLFILE=).");

    TStringList databases;
    if (!commandLine.SessionDatabase.empty())
        databases.push_back(commandLine.SessionDatabase);
    else
        for (const TString& entry : settings.Directories()) databases.push_back(LastName(entry));
    if (databases.empty()) return fail(kNoSession);
    TSysTechSession session(client);
    bool notFound = false;
    if (!session.Open(databases, SysTechPassword(), error, notFound))
        return fail(notFound ? TString(kNoSession) : error);
    TApiAnswer answer;
    // The database is named after the last part of its directory: "/data/sales" creates "sales"
    // there. The new database is no candidate for the session, which has to be open on another one
    // beforehand.
    if (!session.Run(u"Create Database",
                     {u"Database=" + databaseName, u"Directory=" + directory, u"CreateDirectory=True",
                      u"CreateAdmin=True", u"AdminPassword=" + password},
                     answer, error))
        return fail(error);
    TString shown;
    if (commandLine.UpdateDirectories && !UpdateDirectories(controlFile, directory, true, shown, error))
        return fail(error);
    ClientLine(stdout, name + u"database " + databaseName + u" created in " + directory + u" with the user Admin");
    // A password from the environment is known to the user and is not repeated on the screen.
    if (generated) ClientLine(stdout, name + u"password of Admin (shown only now): " + password);
    if (!shown.empty()) ClientLine(stdout, name + shown);
    exitCode = 0;
    return true;
}

}  // namespace molvex
