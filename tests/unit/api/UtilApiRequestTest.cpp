#include <gtest/gtest.h>

#include <string>

#include "api/registry/JsonTokenReader.h"
#include "api/registry/UtilApiRequest.h"
#include "api/registry/UtilRpcRequest.h"
#include "foundation/UtilString.h"
#include "support/FakeContext.h"

namespace molvex {
namespace {

using C = THttpCommandCategory;

TStringList Flatten(std::string_view json) {
    test::TFakeContext context;
    THttpCommandStrings body = BodyLines(json), input;
    input.Add(u"Test");
    EXPECT_TRUE(JsonToCommandLines(&context, body, input)) << json;
    EXPECT_EQ(context.Status, 0) << "a valid body is not answered";
    TStringList lines = input.Lines();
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
        // A line break stays inside the line here; the executor splits it.
        {R"({"Text": "a\nb"})", {u"Text=a\nb"}},
        {"", {}},
        {" \r\n\t", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Flatten(c.Json), c.Lines) << c.Json;
}

TEST(JsonToCommandLines, AnswersInvalidJsonOnce) {
    test::TFakeContext context;
    THttpCommandStrings body = BodyLines(R"({"Dimension": "Year", "Item":})"), input;
    input.Add(u"Show Items");
    EXPECT_FALSE(JsonToCommandLines(&context, body, input));
    EXPECT_EQ(input.Lines(), TStringList{u"Show Items"}) << "the lines read before the error are dropped";
    EXPECT_EQ(context.Status, 400);
    EXPECT_NE(context.Body.find("Invalid Json."), std::string::npos);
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

TEST(BodyLines, SplitsAtEveryLineBreakAndSkipsTheByteOrderMark) {
    EXPECT_EQ(BodyLines("\xEF\xBB\xBFTest\r\nDo=2\nA=1\rB=2").Lines(), (TStringList{u"Test", u"Do=2", u"A=1", u"B=2"}));
    EXPECT_EQ(BodyLines("a\r\n").Lines(), TStringList{u"a"});
    EXPECT_EQ(BodyLines("\r\n\r\n").Lines(), (TStringList{u"", u""}));
    EXPECT_TRUE(BodyLines("").Empty());
    EXPECT_EQ(BodyLines("x=\xC3\xA4\xFF").Lines(), TStringList{u"x=\u00E4\uFFFD"});
}

TEST(AssignLinesAsText, SplitsLinesThatHoldLineBreaks) {
    THttpCommandStrings source, target;
    source.Assign({u"Test", u"Do=2\r\nYear=1", u"A=x\ry\n", u""});
    AssignLinesAsText(target, source);
    EXPECT_EQ(target.Lines(), (TStringList{u"Test", u"Do=2", u"Year=1", u"A=x", u"y", u"", u""}));
}

TEST(ExecuteCommand, NoInputCreatesNoCommand) {
    std::unique_ptr<TDataCommand> command;
    EXPECT_FALSE(ExecuteApiCommand(nullptr, nullptr, THttpCommandStrings(), C::ccNormal, command));
    EXPECT_FALSE(command);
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
        EXPECT_EQ(command->Endpoint(), THttpCommandEndpoint::ceRpc);
        EXPECT_EQ(command->RpcVersion(), u"1.0");
        EXPECT_EQ(command->RpcId(), TJsonVariant(int64_t{4}));
        // The run went through the check: no session was given.
        EXPECT_EQ(command->Output().Lines(), TStringList{u"Error: No Uid."});

        ASSERT_TRUE(ExecuteApiCommand(&context, nullptr, input, c.Category, command));
        EXPECT_EQ(command->Format(), c.Format);
        EXPECT_EQ(command->DatabaseLock(), c.Lock);
        EXPECT_EQ(command->Endpoint(), THttpCommandEndpoint::ceApi);
    }
}

TEST(ExecuteCommand, TextIsTheRequestTextAndSecretsAreMasked) {
    THttpCommandStrings text, input;
    text.Assign({u"{\"Do\": 2,", u"\"Password\": \"x\"}"});
    input.Assign({u"Test", u"Do=2", u"Password=x"});
    std::unique_ptr<TDataCommand> command;
    ASSERT_TRUE(ExecuteApiCommand(nullptr, &text, input, C::ccNormal, command));
    EXPECT_EQ(command->Text().Count(), 2u);
    EXPECT_EQ(command->Text()[0], u"{\"Do\": 2,");
    EXPECT_EQ(command->Input()[2].find(u"x"), TString::npos);
    ASSERT_TRUE(ExecuteApiCommand(nullptr, nullptr, input, C::ccNormal, command));
    EXPECT_EQ(command->Text().Count(), 3u) << "without request text the input lines are the text";
}

}  // namespace
}  // namespace molvex
