// The API documents over real HTTP: the OpenAPI document at /.well-known/ and the OpenRPC document
// of rpc.discover, as a client without a session gets them; and the clients of other makers
// (tests/npm/api_documents.mjs) that validate them and call the server through them.
#include <cstdlib>
#include <string>

#include "api/process/ServerProcess.h"

namespace molvex::test {

namespace {

// One request on its own connection, with its extra header lines; the answer keeps its head.
TResponse Request(uint16_t port, const std::string& method, const std::string& path, const std::string& headers,
                  const std::string& body = "") {
    // A response with empty fields stands for a failed connection, so a caller's comparison of the
    // status line fails without a case of its own.
    TResponse response;
    const int client = Connect(port);
    if (client < 0) return response;
    // A server that neither answers nor closes ends the read below after 30 seconds instead of
    // hanging the test run.
    timeval timeout{30, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    // Each line in headers must bring its own CR LF, as the next header or the blank line is
    // appended directly behind it. "Connection: close" matters to the read loop, which takes the
    // server's closing as the end of the answer.
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nConnection: close\r\n" + headers;
    if (!body.empty()) request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    std::string answer;
    // The request goes out in a single send; if the socket takes less than all of it, nothing is
    // read and the answer stays empty.
    if (::send(client, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[65536];
        for (;;) {
            // Zero is the server's close, a negative value an error or the timeout; both end the
            // loop and keep what has arrived so far.
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0) break;
            answer.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(client);
    const size_t lineEnd = answer.find("\r\n");
    const size_t headEnd = answer.find("\r\n\r\n");
    response.StatusLine = answer.substr(0, lineEnd);
    if (headEnd != std::string::npos) {
        // The head starts after the status line's CR LF and keeps the CR LF of its last header, so
        // HeaderValue finds an end of line behind every value. The blank line's own CR LF belongs
        // to neither head nor body.
        response.Head = answer.substr(lineEnd + 2, headEnd + 2 - (lineEnd + 2));
        response.Body = answer.substr(headEnd + 4);
    }
    return response;
}

// The name is matched in exactly the given case and with one blank after the colon. For "Allow:
// GET, HEAD" the key takes 7 characters and the value runs from there to the CR LF. A missing
// header gives an empty string, the same as a header without a value.
std::string HeaderValue(const TResponse& response, const std::string& name) {
    const std::string key = name + ": ";
    const size_t at = response.Head.find(key);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size();
    return response.Head.substr(from, response.Head.find("\r\n", from) - from);
}

// Whether text holds part; the failure shows the part and where the text's nearest stretch stands.
::testing::AssertionResult Holds(const std::string& text, const std::string& part) {
    if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    // The first 30 characters of the part serve as the anchor: where they occur, the message
    // prints the part's length plus 40 characters from there, so that the first difference can be
    // seen. A part that differs within its first 30 characters gives "(nothing)".
    const size_t key = text.find(part.substr(0, 30));
    return ::testing::AssertionFailure() << "missing: " << part << "\nnear: "
                                         << (key == std::string::npos ? std::string("(nothing)")
                                                                      : text.substr(key, part.size() + 40));
}

// Adds only a suite name to the fixture; the tests on it never log on.
class ApiDocument : public ServerProcess {};

TEST_F(ApiDocument, OpenApiAtWellKnown) {
    // The document names the address it was asked at, so the expected server entry is built with
    // this run's port.
    const std::string port = std::to_string(Port);
    const TResponse get = Request(Port, "GET", "/.well-known/openapi.json", "");
    ASSERT_EQ(get.StatusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(HeaderValue(get, "Content-Type"), "application/json; charset=utf-8");
    const std::string& document = get.Body;
    // rfind with position 0 tests for a prefix: it tries only the start and does not search the
    // whole document.
    EXPECT_EQ(document.rfind("{\"openapi\":\"3.1.0\",\"info\":{\"title\":\"Molvex Api\"", 0), 0u);
    EXPECT_TRUE(Holds(document,
                      "\"servers\":[{\"description\":\"Molvex Server version 5.1.2\",\"url\":\"http://"
                      "127.0.0.1:" +
                          port + "/api\"}]"));
    // The compact text is one line.
    EXPECT_EQ(document.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(document.back(), '}');

    // A command that needs a session only, with one needed parameter and six fields.
    EXPECT_TRUE(Holds(document,
                      "\"/showDatabaseCommand\":{\"post\":{\"description\":\"Shows a database command.\","
                      "\"operationId\":\"showDatabaseCommand\",\"tags\":[\"Database/Command\"],"
                      "\"x-command-kind\":\"Read\","
                      "\"requestBody\":{\"$ref\":\"#/components/requestBodies/ShowDatabaseCommandParams\"},"
                      "\"x-record-type\":{\"$ref\":\"#/components/schemas/ShowDatabaseCommandRecord\"},"
                      "\"responses\":{\"200\":{\"$ref\":\"#/components/responses/SuccessResponse\"},"
                      "\"400\":{\"$ref\":\"#/components/responses/ErrorResponse\"},"
                      "\"500\":{\"$ref\":\"#/components/responses/ErrorResponse\"}}}}"));
    // The six closing braces are part of the check: they end the properties right after Command,
    // so a second parameter would fail it.
    EXPECT_TRUE(Holds(document,
                      "\"ShowDatabaseCommandParams\":{\"content\":{\"application/json\":{\"schema\":{\"description\":"
                      "\"Input params for api command ShowDatabaseCommand\",\"type\":\"object\",\"required\":"
                      "[\"Command\"],\"properties\":{\"Command\":{\"type\":\"string\",\"description\":"
                      "\"Name of the command ([Command]).\"}}}}}}"));
    // The order of the required fields is checked too. The fragment stops at the opening of the
    // properties, which leaves their details to other checks.
    EXPECT_TRUE(Holds(document,
                      "\"ShowDatabaseCommandRecord\":{\"required\":[\"Kind\",\"Needed\",\"Properties\","
                      "\"Description\",\"DocumentationUrl\",\"VersionInfo\"],\"properties\":{"));
    EXPECT_TRUE(Holds(document,
                      "\"DocumentationUrl\":{\"description\":\"Shows the dcumentation url of the command.\","
                      "\"x-version-info\":\"Added v5.1.2\",\"type\":\"string\"}"));
    // No parameters: no request body at all.
    EXPECT_TRUE(Holds(document,
                      "\"/showDatabaseCommands\":{\"post\":{\"description\":\"Shows the database commands.\","
                      "\"operationId\":\"showDatabaseCommands\",\"tags\":[\"Database/Command\"],"
                      "\"x-command-kind\":\"Read\",\"x-record-type\":"));
    // Looks for the component's key, with its opening quote. A reference to it is ruled out by the
    // fragment above, where the record type directly follows the command kind.
    EXPECT_EQ(document.find("\"ShowDatabaseCommandsParams\""), std::string::npos);
    // The needed user kinds follow the command kind here. In showDatabaseCommand the request body
    // stands in that place, which shows that no user kind is asked for.
    EXPECT_TRUE(Holds(document,
                      "\"operationId\":\"saveDatabase\",\"tags\":[\"Database\"],\"x-command-kind\":"
                      "\"System\",\"x-needed-user-kind\":[\"Admin\",\"Sys\",\"SysTech\"]"));
    // The default of an Integer parameter is a number, within the command's own request body.
    const size_t body = document.find("\"ShowDimensionsParams\":{\"content\"");
    ASSERT_NE(body, std::string::npos);
    const size_t maxRecords = document.find("\"MaxRecords\":{\"type\":\"integer\",\"default\":500000,", body);
    // The search starts behind the name, since otherwise it would find this very body again.
    // sizeof counts the terminating zero, so the 21 characters of the quote and name give 22, the
    // position of the colon after the closing quote.
    const size_t nextBody = document.find("Params\":{\"content\"", body + sizeof("\"ShowDimensionsParams"));
    // A default that is missing altogether gives npos, which is less than nothing, so the check
    // fails then too. If this is the last body, nextBody is npos and any position found passes.
    EXPECT_LT(maxRecords, nextBody);
    // The placeholder of the address is gone.
    EXPECT_EQ(document.find("F656E330-0C73-49C0-84C7-E1BFA148A3AB"), std::string::npos);

    // HEAD: the same length, no body.
    const TResponse head = Request(Port, "HEAD", "/.well-known/OpenApi.Json", "");
    EXPECT_EQ(head.StatusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(HeaderValue(head, "Content-Type"), "application/json; charset=utf-8");
    // The length must be that of the compact GET, so this request sends no Accept header. Its path
    // differs from the first one in case only, which must not matter.
    EXPECT_EQ(HeaderValue(head, "Content-Length"), std::to_string(document.size()));
    EXPECT_EQ(head.Body, "");

    // Formatted on request: two blanks per depth, CR LF between lines, none at the end.
    const TResponse formatted =
        Request(Port, "GET", "/.well-known/OPENAPI.JSON", "Accept: application/formatted+json\r\n");
    ASSERT_EQ(formatted.StatusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(
        formatted.Body.rfind("{\r\n  \"openapi\": \"3.1.0\",\r\n  \"info\": {\r\n    \"title\": \"Molvex Api\",", 0),
        0u);
    EXPECT_TRUE(Holds(formatted.Body, "\r\n    \"/showDimensions\": {\r\n      \"post\": {\r\n"));
    EXPECT_TRUE(Holds(formatted.Body, "\"security\": [\r\n    {\r\n      \"Uid\": []\r\n    }\r\n  ],"));
    // These four characters are the brace closing the last member, one line break and the outer
    // brace without an indent.
    EXPECT_EQ(formatted.Body.substr(formatted.Body.size() - 4), "}\r\n}");
    EXPECT_GT(formatted.Body.size(), document.size());
}

TEST_F(ApiDocument, WellKnownRefusals) {
    const struct {
        const char* method;
        const char* path;
        const char* status;
    } cases[] = {
        {"GET", "/.well-known/Other.json", "HTTP/1.1 404 Not Found"},
        {"GET", "/.well-known/", "HTTP/1.1 404 Not Found"},
        {"GET", "/.well-known/OpenApi.Json/more", "HTTP/1.1 404 Not Found"},
        {"POST", "/.well-known/OpenApi.Json", "HTTP/1.1 405 Method Not Allowed"},
    };
    for (const auto& c : cases) {
        // Only the POST carries a body, and with it a Content-Length header; the GET rows send
        // neither.
        const TResponse response = Request(Port, c.method, c.path, "", std::string(c.method) == "POST" ? "x" : "");
        EXPECT_EQ(response.StatusLine, c.status) << c.method << " " << c.path;
        EXPECT_EQ(response.Body, "") << c.path;
    }
    // The loop compares only status and body, so the header that must come with a 405 is read from
    // a request of its own.
    EXPECT_EQ(HeaderValue(Request(Port, "POST", "/.well-known/OpenApi.Json", "", "x"), "Allow"), "GET, HEAD");
}

TEST_F(ApiDocument, RpcDiscoverWithoutSession) {
    const std::string port = std::to_string(Port);
    // A session header naming no session does not stand in the way either.
    for (const std::string& path : {std::string("/rpc/"), std::string("/")}) {
        const TResponse response =
            Request(Port, "POST", path, "Content-Type: application/json\r\nAuthorization: Uid 0123\r\n",
                    R"({"jsonrpc":"2.0","method":"rpc.discover","id":1})");
        ASSERT_EQ(response.StatusLine, "HTTP/1.1 200 OK") << path;
        EXPECT_EQ(HeaderValue(response, "Content-Type"), "application/json; charset=utf-8");
        const std::string& document = response.Body;
        // The answer is the bare document: although the request carries an id, no JSON-RPC
        // envelope with a result surrounds it.
        EXPECT_EQ(document.rfind("{\"openrpc\":\"1.3.2\",\"info\":{\"title\":\"Molvex Rpc\",\"version\":\"5.1.2\"}", 0),
                  0u)
            << document.substr(0, 200);
        EXPECT_TRUE(Holds(
            document,
            "\"servers\":[{\"name\":\"Molvex Server version 5.1.2\",\"url\":\"http://127.0.0.1:" + port + "/rpc\"}]"));
        // A command without parameters keeps an empty params list here, whereas the OpenAPI
        // document leaves its request body out.
        EXPECT_TRUE(Holds(document,
                          "{\"name\":\"ShowDatabaseCommands\",\"description\":\"Shows the database commands.\","
                          "\"tags\":[{\"$ref\":\"#/components/tags/DatabaseCommand\"}],\"x-command-kind\":\"Read\","
                          "\"paramStructure\":\"by-name\",\"params\":[],"));
        EXPECT_TRUE(Holds(document,
                          "{\"name\":\"ShowDatabaseCommand\",\"description\":\"Shows a database command.\","
                          "\"tags\":[{\"$ref\":\"#/components/tags/DatabaseCommand\"}],\"x-command-kind\":\"Read\","
                          "\"paramStructure\":\"by-name\",\"params\":[{\"name\":\"Command\",\"description\":"
                          "\"Name of the command ([Command]).\",\"required\":true,\"schema\":{\"type\":\"string\"}}],"
                          "\"x-record-type\":{\"$ref\":\"#/components/schemas/ShowDatabaseCommandRecord\"},"
                          "\"result\":{\"name\":\"ShowDatabaseCommandResult\",\"schema\":{\"$ref\":"
                          "\"#/components/schemas/RecordsResult\"}}}"));
        // The tag's key drops the slash, which would separate two steps in a "$ref" path; the name
        // keeps it.
        EXPECT_TRUE(Holds(document, "\"DatabaseCommand\":{\"name\":\"Database/Command\","));
    }
    // Any spelling that reduces to RPCDISCOVER, also as the first line of a plain-text body.
    const TResponse text =
        Request(Port, "POST", "/rpc/", "Content-Type: text/plain\r\nAccept: application/formatted+json\r\n",
                "RPC_Discover\r\n");
    EXPECT_EQ(text.StatusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(text.Body.rfind("{\r\n  \"openrpc\": \"1.3.2\",", 0), 0u) << text.Body.substr(0, 100);
    // An empty list stays on one line even in the formatted text.
    EXPECT_TRUE(Holds(text.Body, "\"params\": [],"));
}

// Reads the password a fixture's database creation showed for a built-in user.
std::string ShownPassword(const std::string& output, const std::string& user) {
    // The text must match the server's message exactly, up to the blank before the password. The
    // result is empty if the user's line is missing, which the caller checks before using it.
    const std::string start = "MolvexServer: password of " + user + " (shown only now): ";
    const size_t at = output.find(start);
    if (at == std::string::npos) return "";
    const size_t from = at + start.size();
    return output.substr(from, output.find('\n', from) - from);
}

class ApiDocumentClients : public ServerProcessWithDatabase {};

// The packages come from tests/npm's lockfile, which the test command installs: a missing one fails.
TEST_F(ApiDocumentClients, ValidateAndCall) {
    const std::string sys = ShownPassword(ReadFile(Root / "create.txt"), "Sys");
    ASSERT_FALSE(sys.empty()) << ReadFile(Root / "create.txt");
    const std::string output = (Root / "node.txt").string();
    // The single quotes keep the shell from interpreting the paths and the password, none of which
    // may contain a single quote. Error output joins the same file, so a failure can show it.
    const std::string command = "node '" + std::string(MOLVEX_NPM_DIR) + "/api_documents.mjs' " + std::to_string(Port) +
                                " Demo Sys '" + sys + "' > '" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string printed = ReadFile(output);
    // std::system returns a wait status, not an exit code, so both macros are needed. A shell that
    // cannot find node exits with 127 and fails here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
    // An exit code of 0 does not tell which steps ran, so each one must also have left its line.
    for (const char* line : {"OpenAPI validation", "openapi-client-axios connect: OK",
                             "openapi-client-axios showDatabases: OK", "openapi-client-axios showDatabaseCommand: OK",
                             "OpenRPC validation", "open-rpc client Connect: OK", "open-rpc client ShowDatabases: OK"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
}

}  // namespace

}  // namespace molvex::test
