#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "api/registry/CommandRegistry.h"
#include "api/registry/JsonTokenReader.h"
#include "api/registry/UtilApiRequest.h"
#include "api/registry/UtilRequestLines.h"
#include "api/registry/UtilRpcRequest.h"
#include "foundation/LogSettings.h"
#include "foundation/UtilString.h"
#include "support/FakeContext.h"
#include "support/FakeHost.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

using C = THttpCommandCategory;
using E = THttpCommandEndpoint;

TStringList Flatten(std::string_view json) {
    test::TFakeContext context;
    auto command = CreateDataCommand(&context, u"Test", E::ceApi);
    command->Input().Add(u"Test");
    EXPECT_TRUE(JsonToCommandLines(&context, *command, json, kDefaultMaxRequestLines)) << json;
    EXPECT_EQ(context.Status, 0) << "a valid body is not answered";
    TStringList lines = command->Input().Lines();
    lines.erase(lines.begin());
    return lines;
}

// The case files see only the first line a command refuses; these are the whole line lists.
TEST(JsonToCommandLines, FlattensWholeBodies) {
    const struct {
        std::string_view Json;
        TStringList Lines;
    } cases[] = {
        {R"({"Dimension": "Year", "Items": ["A", "B"], "Options": {"Sort": true}})",
         {u"Dimension=Year", u"Items=A", u"Items=B", u"Options=Sort.True"}},
        {R"({"Dimension": "Year", "Create": true, "Count": 3, "Factor": 0.5, "Note": null})",
         {u"Dimension=Year", u"Create=True", u"Count=3", u"Factor=0.5"}},
        {R"({"A": [{"B": 1}, {"B": 2}]})", {u"A=B.1", u"A=B.2"}},
        {R"({"A": {"B": {"C": false}}, " D ": -1})", {u"A=B.C.False", u"D=-1"}},
        {R"(["Dimension=Year", "Item=2024"])", {u"Dimension=Year", u"Item=2024"}},
        {R"([{"Dimension": "Year"}, {"Item": 2024}])", {u"Dimension=Year", u"Item=2024"}},
        {R"("Dimension=Year")", {u"Dimension=Year"}},
        {R"({"VisualScriptQuery": {"Group": "G", "VisualScriptItems": [{"Id": 1, "X": 10}, {"Id": 2, "X": 20}]}})",
         {u"VISUALGROUP=G", u"VISUALITEMID=1", u"VISUALITEMX=10", u"VISUALITEMID=2", u"VISUALITEMX=20"}},
        {R"({"VisualScriptDatabase": {"Group": "G", "Infos": "i", "Text": "t",
             "VisualScriptItems": [{"Id": 1, "Input": "in", "Color": 3, "X": 10, "Y": 20}]}})",
         {u"GROUP=G", u"GROUPINFOS=i", u"GROUPTEXT=t", u"ITEMID=1", u"ITEMINPUT=in", u"ITEMCOLOR=3", u"ITEMX=10",
          u"ITEMY=20"}},
        {R"({"VisualScriptQuery": {"VisualItemId": 1, " color ": 2}})", {u"VISUALITEMID=1", u"VISUALITEMCOLOR=2"}},
        // A container below the parameter name renames nothing.
        {R"({"Table": {"VisualScriptQuery": {"Id": 1}}})", {u"Table=Id.1"}},
        // Comment lines are dropped as in a text body; an escaped tab is no line break.
        {R"(["# note", " // x", "Do=2", "Text=a\tb"])", {u"Do=2", u"Text=a\tb"}},
        // The body is read as sent: a byte-order mark is skipped, a broken sequence becomes U+FFFD.
        {"\xEF\xBB\xBF{\"A\": \"x\xFF\"}", {u"A=x\uFFFD"}},
        {"", {}},
        {" \r\n\t", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Flatten(c.Json), c.Lines) << c.Json;
}

TEST(JsonToCommandLines, AnswersInvalidJsonOnce) {
    test::TFakeContext context;
    auto command = CreateDataCommand(&context, u"Show Items", E::ceApi);
    command->Input().Add(u"Show Items");
    EXPECT_FALSE(JsonToCommandLines(&context, *command, R"({"Dimension": "Year", "Item":})", 10));
    EXPECT_EQ(command->Input().Lines(), TStringList{u"Show Items"}) << "the lines read before the error are dropped";
    EXPECT_EQ(context.Status, 400);
    EXPECT_EQ(context.Sends, 1);
    EXPECT_NE(context.Body.find("Invalid Json."), std::string::npos);
}

// A line break inside a JSON name or value never starts a parameter line of its own (a Uid or a
// caption the client slipped in): the request is refused, naming the parameter, and none of its
// lines reaches the command.
TEST(JsonToCommandLines, RefusesALineBreakInANameOrValue) {
    const struct {
        std::string_view Json;
        std::string Parameter;
    } cases[] = {
        {R"({"Value": "a\nCaption1=x"})", "Value"},
        {R"({"Do": 2, "Note": "x\r\nUid=other"})", "Note"},
        {R"({"Options": {"Sort": "a\rb"}})", "Options"},
        {R"(["Do=2", "Text=\nUid=x"])", "Text"},
        {R"({"Do\nUid": "x"})", "Do"},
    };
    for (const auto& c : cases) {
        test::TFakeContext context;
        auto command = CreateDataCommand(&context, u"Test", E::ceApi);
        command->Input().Add(u"Test");
        EXPECT_FALSE(JsonToCommandLines(&context, *command, c.Json, kDefaultMaxRequestLines)) << c.Json;
        EXPECT_EQ(command->Input().Lines(), TStringList{u"Test"}) << c.Json;
        EXPECT_EQ(context.Status, 400) << c.Json;
        EXPECT_NE(context.Body.find("\"Error: Invalid parameter value.\",\"Parameter=" + c.Parameter + "\""),
                  std::string::npos)
            << context.Body;
    }
}

// Every prefix of a body and a run of stray bytes either reads or fails with a message.
TEST(JsonTokenReader, SurvivesTruncatedAndArbitraryInput) {
    class TCounter : public TJsonTokenReader {
    protected:
        void OnProperty(size_t, const TString&) override {}
        void OnValue(const TScalar&) override {}
    };
    const std::string json =
        R"({"a": [1, -2.5e3, "x\u00e9\ud83d\ude00", true, null, {"b": {"c": [[]]}}], /* c */ "d": 18446744073709551616})";
    for (size_t n = 0; n <= json.size(); ++n) {
        TString error;
        TCounter reader;
        if (!reader.Read(std::string_view(json).substr(0, n), error)) {
            EXPECT_FALSE(error.empty()) << n;
        }
    }
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    TString error;
    TCounter reader;
    EXPECT_FALSE(reader.Read(bytes, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(reader.Read(std::string(100000, '['), error));
    EXPECT_EQ(error.substr(0, 8), u"too deep");
}

// A reader that has seen enough reads no further token, and says so without a message.
TEST(JsonTokenReader, StopsWhereACallbackStops) {
    class TFirstTwo : public TJsonTokenReader {
    public:
        int Values = 0;

    protected:
        void OnProperty(size_t, const TString&) override {}
        void OnValue(const TScalar&) override {
            if (++Values == 2) Stop();
        }
    };
    TFirstTwo reader;
    TString error;
    EXPECT_FALSE(reader.Read(R"([1, 2, 3, 4])", error));
    EXPECT_TRUE(reader.Stopped());
    EXPECT_EQ(reader.Values, 2);
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(reader.Read(R"([1])", error)) << "a new reading starts afresh";
    EXPECT_FALSE(reader.Stopped());
}

TEST(AssignLinesAsText, SplitsLinesThatHoldLineBreaks) {
    THttpCommandStrings source, target;
    source.Assign({u"Test", u"Do=2\r\nYear=1", u"A=x\ry\n", u""});
    AssignLinesAsText(target, source);
    EXPECT_EQ(target.Lines(), (TStringList{u"Test", u"Do=2", u"Year=1", u"A=x", u"y", u"", u""}));
}

TEST(ExecuteCommand, NoInputCreatesNoCommand) {
    std::unique_ptr<TDataCommand> command;
    EXPECT_FALSE(
        ExecuteRpcCommand(nullptr, nullptr, THttpCommandStrings(), u"2.0", TJsonVariant(), C::ccNormal, command));
    EXPECT_FALSE(command);
}

TEST(ExecuteCommand, CategoriesSetFormatAndLock) {
    const struct {
        C Category;
        THttpCommandFormat Format;
        TDatabaseLock Lock;
    } cases[] = {
        {C::ccNormal, THttpCommandFormat::cfFormattedJson, TDatabaseLock::dlWrite},
        {C::ccInternal, THttpCommandFormat::cfStream, TDatabaseLock::dlWrite},
        {C::ccInternalLocked, THttpCommandFormat::cfStream, TDatabaseLock::dlNone},
        {C::ccRunCommandLocked, THttpCommandFormat::cfFormattedJson, TDatabaseLock::dlNone},
    };
    test::TFakeContext context;
    context.AddHeader("Accept", "application/formatted+json");
    THttpCommandStrings input;
    input.Assign({u"Test", u"Do=2"});
    for (const auto& c : cases) {
        std::unique_ptr<TDataCommand> command;
        ASSERT_TRUE(ExecuteRpcCommand(&context, nullptr, input, u"1.0", TJsonVariant(int64_t{4}), c.Category, command));
        EXPECT_EQ(command->Category(), c.Category);
        EXPECT_EQ(command->Format(), c.Format);
        EXPECT_EQ(command->DatabaseLock(), c.Lock);
        EXPECT_EQ(command->Endpoint(), E::ceRpc);
        EXPECT_EQ(command->RpcVersion(), u"1.0");
        EXPECT_EQ(command->RpcId(), TJsonVariant(int64_t{4}));
        // The run went through the check: no session was given.
        EXPECT_EQ(command->Output().Lines(), TStringList{u"Error: No Uid."});

        command = CreateRequestCommand(&context, u"Test", E::ceApi, c.Category);
        EXPECT_EQ(command->Format(), c.Format);
        EXPECT_EQ(command->DatabaseLock(), c.Lock);
        EXPECT_EQ(command->Endpoint(), E::ceApi);
    }
}

TEST(ExecuteCommand, TextIsTheRequestTextAndSecretsAreMasked) {
    THttpCommandStrings text, input;
    text.Assign({u"{\"Do\": 2,", u"\"Password\": \"x\"}"});
    input.Assign({u"Test", u"Do=2", u"Password=x"});
    std::unique_ptr<TDataCommand> command;
    ASSERT_TRUE(ExecuteRpcCommand(nullptr, &text, input, u"2.0", TJsonVariant(), C::ccNormal, command));
    EXPECT_EQ(command->Text().Count(), 2u);
    EXPECT_EQ(command->Text()[0], u"{\"Do\": 2,");
    EXPECT_EQ(command->Input()[2].find(u"x"), TString::npos);
    ASSERT_TRUE(ExecuteRpcCommand(nullptr, nullptr, input, u"2.0", TJsonVariant(), C::ccNormal, command));
    EXPECT_EQ(command->Text().Count(), 3u) << "without request text the input lines are the text";
}

// ---- The request front ----------------------------------------------------------------------

// A request sent through the request front, as the data port hands it over.
struct TRequest {
    TRequest(std::string path, std::string body, bool text = true, std::string session = "")
        : Path(std::move(path)), Body(std::move(body)), Text(text), Session(std::move(session)) {}

    std::string Path;
    std::string Body;
    bool Text;            // text/plain, else JSON
    std::string Session;  // the Authorization header, "Uid <session>"; none when empty
};

test::TFakeContext Load(const TRequest& request, size_t maxLines = kDefaultMaxRequestLines) {
    test::TFakeContext context;
    context.Path = request.Path;
    if (request.Text) context.AddHeader("Content-Type", "text/plain");
    if (!request.Session.empty()) context.AddHeader("Authorization", "Uid " + request.Session);
    context.RequestContent = request.Body;
    const bool api = request.Path.starts_with("/api/");
    LoadDataRequest(&context, api ? E::ceApi : E::ceRpc, maxLines);
    return context;
}

// The error lines of a JSON answer, as one text: "Error: ...","Name=value",...
std::string ErrorData(const test::TFakeContext& context) {
    const size_t start = context.Body.find("\"data\":[");
    if (start == std::string::npos) return "(no error) " + context.Body;
    const size_t from = start + 8;
    return context.Body.substr(from, context.Body.find(']', from) - from);
}

// Lines beyond the cap are refused before the command sees any: counted on the raw body for text,
// and while the JSON is read, which stops there. Comment and blank lines count.
TEST(RequestFront, RefusesMoreParameterLinesThanTheCap) {
    const std::string tooMany = R"("Error: Too many parameter lines.","Lines=4","Limit=3")";
    const struct {
        TRequest Request;
        std::string Data;
    } cases[] = {
        {{"/api/Test", "Do=1\nA=2\r\n# c\r\n"}, R"("Error: No Uid.")"},
        {{"/api/Test", "Do=1\nA=2\r\n# c\r\n\n"}, tooMany},
        {{"/api/Test", R"(["Do=1", "A=2", "# c"])", false}, R"("Error: No Uid.")"},
        {{"/api/Test", R"(["Do=1", "A=2", "# c", "B=3"])", false}, tooMany},
        {{"/api/Test", R"({"A": [1, 2, 3, {"B": 4}]})", false}, tooMany},
        {{"/rpc/", "Test\nDo=1\nA=2\n\n"}, R"("Error: No Uid.")"},
        {{"/rpc/", "Test\nDo=1\nA=2\n\nB=3"}, tooMany},
        {{"/rpc/", R"({"method": "Test", "params": ["Do=1", "A=2", "B=3"], "id": 1})", false}, R"("Error: No Uid.")"},
        {{"/rpc/", R"({"method": "Test", "params": ["Do=1", "A=2", "B=3", "C=4"], "id": 1})", false}, tooMany},
        // The method after the params: reading stops before it is read.
        {{"/rpc/", R"({"params": {"A": 1, "B": 2, "C": 3, "D": 4}, "method": "Test"})", false}, tooMany},
    };
    for (const auto& c : cases) {
        const test::TFakeContext context = Load(c.Request, 3);
        EXPECT_EQ(ErrorData(context), c.Data) << c.Request.Path << " " << c.Request.Body;
        EXPECT_EQ(context.Status, c.Request.Path == "/rpc/" ? 200 : 400) << c.Request.Body;
    }
    const test::TFakeContext rpc = Load({"/rpc/", R"({"id": 7, "method": "Test", "params": [1, 2, 3, 4]})", false}, 3);
    EXPECT_TRUE(rpc.Body.starts_with(R"({"id":7,"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid Request.")"))
        << rpc.Body;
}

// A session in the header is checked before the body is counted or split: a request that the
// command's check refuses gets the session's error whatever its body, even one far over the cap
// or one whose Uid line names a good session. A command that needs no session ignores it.
TEST(RequestFront, ChecksAHeaderSessionBeforeTheBody) {
    test::TFakeContext client;
    auto host = std::make_shared<test::TFakeHost>();
    host->Sessions[u"U1"] =
        test::MakeSession(client, "", std::make_shared<test::TFakeDatabase>(), std::make_shared<test::TFakeUser>());
    test::THostScope scope(host);

    std::string body = "Do=1", array = R"(["Do=1")";
    for (int i = 0; i < 1000; ++i) {
        body += "\nComment=" + std::to_string(i);
        array += ",\"Comment=" + std::to_string(i) + "\"";
    }
    array += "]";
    const std::string rpc = R"({"method": "Test", "params": )" + array + "}";
    const std::string notConnected = R"("Error: Not connected.")";
    const std::string tooMany = R"("Error: Too many parameter lines.","Lines=1001","Limit=100")";
    // The cap of 100 would refuse each of these bodies, had it been counted.
    const struct {
        TRequest Request;
        std::string Data;
    } cases[] = {
        {{"/api/Test", body, true, "nobody"}, notConnected},
        {{"/api/Test", array, false, "nobody"}, notConnected},
        {{"/rpc/", "Test\n" + body, true, "nobody"}, notConnected},
        {{"/api/Test", body, true, "U1"}, tooMany},
        {{"/rpc/", "Test\n" + body, true, "U1"}, tooMany},
        // The method of a JSON-RPC body is known once the body has been read, counting its lines;
        // the count stops one past the cap.
        {{"/rpc/", rpc, false, "U1"}, R"("Error: Too many parameter lines.","Lines=101","Limit=100")"},
    };
    for (const auto& c : cases) {
        const test::TFakeContext context = Load(c.Request, 100);
        EXPECT_EQ(ErrorData(context), c.Data) << c.Request.Path << " " << c.Request.Session;
    }
    // A Uid line in the body does not stand in for a header session that names none.
    for (const TRequest& request :
         {TRequest{"/rpc/", rpc, false, "nobody"}, TRequest{"/api/Test", "Uid=U1\nDo=1", true, "nobody"},
          TRequest{"/rpc/", R"({"method": "Test", "params": {"Uid": "U1", "Do": 1}})", false, "nobody"}}) {
        const test::TFakeContext context = Load(request);
        EXPECT_EQ(ErrorData(context), notConnected) << request.Body.substr(0, 80);
    }
    const test::TFakeContext runs = Load({"/api/Test", "Do=2", true, "U1"});
    EXPECT_EQ(runs.Status, 200) << runs.Body;
    const test::TFakeContext open = Load({"/api/Show%20Version%20Info", "Latest=True", true, "nobody"});
    EXPECT_EQ(open.Status, 200) << open.Body;
    const test::TFakeContext openRpc =
        Load({"/rpc/", R"({"method": "Show Version Info", "params": {"Latest": true}, "id": 1})", false, "nobody"});
    EXPECT_NE(openRpc.Body.find("\"result\""), std::string::npos) << openRpc.Body;
}

// The command's request text for the log is the head of the body, never the whole of it.
TEST(RequestFront, KeepsOnlyTheHeadOfTheBodyAsRequestText) {
    std::string body;
    while (body.size() < 1000000) body += "Comment=0123456789\r\n";
    const THttpCommandStrings head = RequestTextHead(body);
    ASSERT_GT(head.Count(), 1u);
    EXPECT_LT(head.Count(), 300u);
    EXPECT_EQ(head[0], u"Comment=0123456789");
    EXPECT_EQ(head[head.Count() - 1], u"... (" + IntToStr(static_cast<int64_t>(body.size())) + u" bytes)");
    EXPECT_EQ(RequestTextHead("\xEF\xBB\xBFTest\r\nDo=2\nA=1\rB=2").Lines(),
              (TStringList{u"Test", u"Do=2", u"A=1", u"B=2"}));
}

class TFrontLogSettings : public TLogSettings {
public:
    TString Directory;
    TString LogDirectory() const override { return Directory; }
    THttpCommandKindSet LogKinds() const override {
        return {THttpCommandKind::ckError, THttpCommandKind::ckSystem, THttpCommandKind::ckRead,
                THttpCommandKind::ckWrite};
    }
};

// A failed request of ten megabytes writes a log entry of a few kilobytes: the head of its body and
// of its input, each with the whole size noted, and its secrets masked.
TEST(RequestFront, LogsABoundedEntryForALargeFailedRequest) {
    const std::filesystem::path dir = test::MakeTempDir("front-log");
    auto settings = std::make_shared<TFrontLogSettings>();
    settings->Directory = Utf8ToStr(dir.string());
    SetLogSettings(settings);

    std::string text = "Password=hunter2\r\nDo=1\r\n";
    while (text.size() < 10 * 1024 * 1024) text += "Comment=0123456789012345678901234567890123456789\r\n";
    const std::string note = "... (" + std::to_string(text.size()) + " bytes)";
    const std::string note10 = std::string(10 * 1024 * 1024, 'x');
    const std::string json = R"({"Password": "hunter2", "Do": 1, "Note": ")" + note10 + R"("})";
    // The password behind the part of the line the log shows is not even read.
    const std::string jsonLast = R"({"Do": 1, "Note": ")" + note10 + R"(", "Password": "hunter2"})";
    for (const TRequest& request :
         {TRequest{"/api/Test", text}, TRequest{"/api/Test", json, false}, TRequest{"/api/Test", jsonLast, false}}) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const test::TFakeContext context = Load(request);
        EXPECT_EQ(ErrorData(context), R"("Error: No Uid.")");
        std::string logged;
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << file.rdbuf();
            logged += bytes.str();
            ++files;
        }
        EXPECT_EQ(files, 1u);
        EXPECT_GT(logged.size(), 1000u);
        EXPECT_LT(logged.size(), 10u * 1024) << logged.substr(0, 2000);
        EXPECT_EQ(logged.find("hunter2"), std::string::npos);
        if (request.Text) {
            EXPECT_NE(logged.find("\"" + note + "\""), std::string::npos) << "the content's size";
            EXPECT_NE(logged.find("\"// *** Password replaced in log ***\""), std::string::npos);
        } else if (request.Body == json) {
            // The one line of the body holds the password's key, so it is masked whole.
            EXPECT_NE(logged.find("\"*** Password replaced in log ***\""), std::string::npos);
            EXPECT_NE(logged.find("\"Note=xxxxxxxx"), std::string::npos) << "the head of the input";
        } else {
            EXPECT_NE(logged.find("\"{\\\"Do\\\": 1, \\\"Note\\\": \\\"xxxxxxxx"), std::string::npos)
                << "the head of the body";
        }
    }
    SetLogSettings(nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace molvex
