/*
 * Checks the life of a data command from request lines to answer: parameter check, session check,
 * run, error mapping, masking and the JSON or stream output. TTestCommand declares one parameter
 * of many kinds and runs a function that the test hands in, so a test decides what the run does
 * and looks at the command from inside it. Most tests fill Input, call Execute and read Output,
 * ErrorCode or the normalised input; those that need the sent answer go through RunCommand, which
 * also calls Send on a fake context. The second half adds a fake host with a session, database and
 * user, which must be in scope while the command executes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>

#include "api/registry/DataUnknown.h"
#include "command/DataCommand.h"
#include "support/FakeContext.h"
#include "support/FakeHost.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

using test::TFakeContext;
using PK = THttpCommandParameterKind;
using PP = THttpCommandParameterProperty;
using F = THttpCommandFormat;
using E = THttpCommandEndpoint;

// A real TDataCommand whose Run is supplied from outside. It declares enough parameters to reach
// the kinds and properties that the parameter check treats differently.
class TTestCommand : public TDataCommand {
public:
    using TRunner = std::function<void(TTestCommand&)>;

    // The load methods are called here and not by the base, since a virtual call from the base
    // constructor would not reach this class. By the end of the constructor the command can be
    // asked for its parameters and fields without being executed.
    TTestCommand(THttpServerContext* context, TRunner runner, THttpCommandNeededSet needed = {})
        : TDataCommand(context), FRunner(std::move(runner)) {
        FId = u"0B7A4C1E-1111-4A8B-9E6D-7A1C2B3D4E5F";
        SetNeeded(needed);
        LoadParameters();
        LoadFields(*this);
    }
    TString Name() const override { return u"Show Test Things"; }
    TString GroupName() const override { return u"Dimension/Tree"; }
    // The order is part of the tests: a parameter's index is its place here, from Dimension at 0
    // through Count at 3, Ratio at 5 and Item at 7 to Text at 9. Inserting one in the middle
    // shifts the numbers expected in the lookup tests. Dimension and Dimensions differ by a letter
    // so that long and short names can be mixed up if matching is too loose.
    void LoadParameters() override {
        AddParameter(u"Dimension", PK::pkString, {PP::ppUnique});
        AddParameter(u"Dimensions", PK::pkString);
        AddParameter(u"Flag", PK::pkBoolean);
        AddParameter(u"Count", PK::pkInteger);
        AddParameter(u"Big", PK::pkInt64);
        AddParameter(u"Ratio", PK::pkDouble);
        AddParameter(u"File", PK::pkString, {PP::ppFile});
        AddParameter(u"Item", PK::pkString, {PP::ppBrackets, PP::ppUpper});
        AddParameter(u"Password", PK::pkString);
        AddParameter(u"Text", PK::pkText);
    }
    void LoadFields(TDataCommand& command) const override {
        // The blanks around Name are deliberate: the stored field name must come out trimmed.
        command.AddField(u" Name ", TFieldKind::fkString);
        command.AddField(u"Count", TFieldKind::fkInteger);
    }
    void Run() override {
        // A null runner writes nothing, which leaves the output empty and makes the command fail.
        if (FRunner) FRunner(*this);
    }

    // Kept out of LoadParameters because a needed parameter would make every request without a
    // Table line fail.
    void AddNeededParameter() { AddParameter(u"Table", PK::pkString, {PP::ppNeeded}); }

private:
    TRunner FRunner;
};

// Values are written one after the other in field order, so a, 1, b, 2 become the rows [a,1] and
// [b,2]. The fields go out first, and the record count follows once the rows are written.
void WriteTwoRecords(TTestCommand& c) {
    c.WriteFieldsPart();
    c.InitRecords();
    c.WriteString(u"a");
    c.WriteInteger(1);
    c.WriteString(u"b");
    c.WriteInteger(2);
    c.WriteRecords(2);
    c.Statistic().Value(u"Records", int32_t(2));
    c.Output().Ok();
}

// The time a command took differs from run to run, so its digits are replaced before whole answers
// are compared.
std::string MaskMilliseconds(const std::string& body) {
    return std::regex_replace(body, std::regex("Server Milliseconds=[0-9]+"), "Server Milliseconds=<n>");
}

// The context is declared before the command, so it is destroyed after it; the command holds a
// pointer to it.
struct TRun {
    TFakeContext Context;
    std::unique_ptr<TTestCommand> Command;
};

// Takes a request through all of its stages and returns context and command together, so a test
// can look at both the sent body and the command's state. The result is on the heap because the
// command points at the context inside it, which must not move.
std::unique_ptr<TRun> RunCommand(const TStringList& input, TTestCommand::TRunner runner, std::string accept = "",
                                 E endpoint = E::ceApi) {
    auto run = std::make_unique<TRun>();
    // The header has to be there before the command is made: the format is already settled once
    // the constructor returns.
    if (!accept.empty()) run->Context.Headers["accept"] = accept;
    run->Command = std::make_unique<TTestCommand>(&run->Context, std::move(runner));
    run->Command->SetEndpoint(endpoint);
    for (const TString& line : input) run->Command->Input().Add(line);
    // Text is a second copy of the request beside Input, and secrets are masked in both, so both
    // are filled.
    run->Command->Text().Assign(input);
    run->Command->Execute();
    run->Command->Send();
    return run;
}

TEST(DataCommand, CompactJsonOfTwoRecords) {
    auto run = RunCommand({u"ShowTestThings"}, WriteTwoRecords);
    EXPECT_EQ(run->Context.Status, 200);
    EXPECT_EQ(run->Context.ContentType, "application/json; charset=utf-8");
    EXPECT_EQ(MaskMilliseconds(run->Context.Body),
              "{\"result\":{\"fields\":[{\"name\":\"Name\",\"type\":\"String\"},{\"name\":\"Count\",\"type\":"
              "\"Integer\"}],\"records\":[[\"a\",1],[\"b\",2]]},\"statistic\":[\"Records=2\",\"Server "
              "Milliseconds=<n>\"]}");
}

TEST(DataCommand, OtherJsonFormats) {
    // The formatted form breaks lines with CR LF and indents by two blanks a level. The expected
    // texts have to match byte for byte, apart from the masked time.
    const std::string formatted =
        "{\r\n  \"result\": {\r\n    \"fields\": [\r\n      {\r\n        \"name\": \"Name\",\r\n        \"type\": "
        "\"String\"\r\n      },\r\n      {\r\n        \"name\": \"Count\",\r\n        \"type\": \"Integer\"\r\n      "
        "}\r\n    ],\r\n    \"records\": [\r\n      [\r\n        \"a\",\r\n        1\r\n      ],\r\n      [\r\n        "
        "\"b\",\r\n        2\r\n      ]\r\n    ]\r\n  },\r\n  \"statistic\": [\r\n    \"Records=2\",\r\n    \"Server "
        "Milliseconds=<n>\"\r\n  ]\r\n}";
    // In the fields form each value becomes an object that repeats its field's name, so the first
    // row reads Name a, Count 1 in place of ["a",1].
    const std::string fields =
        "{\"result\":{\"fields\":[{\"name\":\"Name\",\"type\":\"String\"},{\"name\":\"Count\",\"type\":\"Integer\"}],"
        "\"records\":[[{\"field\":\"Name\",\"value\":\"a\"},{\"field\":\"Count\",\"value\":1}],[{\"field\":\"Name\","
        "\"value\":\"b\"},{\"field\":\"Count\",\"value\":2}]]},\"statistic\":[\"Records=2\",\"Server "
        "Milliseconds=<n>\"]}";
    const std::string fieldsFormattedRecord =
        "    \"records\": [\r\n      [\r\n        {\r\n          \"field\": \"Name\",\r\n          \"value\": "
        "\"a\"\r\n        },\r\n        {\r\n          \"field\": \"Count\",\r\n          \"value\": 1\r\n        "
        "}\r\n      ],\r\n";
    EXPECT_EQ(MaskMilliseconds(RunCommand({u"x"}, WriteTwoRecords, "application/formatted+json")->Context.Body),
              formatted);
    EXPECT_EQ(MaskMilliseconds(RunCommand({u"x"}, WriteTwoRecords, "application/field+json")->Context.Body), fields);
    const std::string body = RunCommand({u"x"}, WriteTwoRecords, "application/field-formatted+json")->Context.Body;
    // Only a piece from the middle of the body is compared; the failing body is printed because
    // the piece alone would not show what differs.
    EXPECT_NE(body.find(fieldsFormattedRecord), std::string::npos) << body;
}

TEST(DataCommand, JsonRpcAnswers) {
    auto ok = std::make_unique<TRun>();
    ok->Command = std::make_unique<TTestCommand>(&ok->Context, WriteTwoRecords);
    ok->Command->SetEndpoint(E::ceRpc);
    // A numeric id comes back as a number without quotes; the text id further down comes back
    // quoted.
    ok->Command->SetRpcId(int64_t(7));
    ok->Command->Input().Add(u"x");
    ok->Command->Execute();
    ok->Command->Send();
    EXPECT_EQ(MaskMilliseconds(ok->Context.Body),
              "{\"id\":7,\"jsonrpc\":\"2.0\",\"result\":{\"fields\":[{\"name\":\"Name\",\"type\":\"String\"},{\"name\":"
              "\"Count\",\"type\":\"Integer\"}],\"records\":[[\"a\",1],[\"b\",2]]},\"statistic\":[\"Records=2\","
              "\"Server Milliseconds=<n>\"]}");

    // A parameter error through JSON-RPC: status 200, the code and the message of -32602.
    auto bad = std::make_unique<TRun>();
    bad->Command = std::make_unique<TTestCommand>(&bad->Context, WriteTwoRecords);
    bad->Command->SetEndpoint(E::ceRpc);
    // The quote inside the id must be escaped in the answer, or the JSON would end too early.
    bad->Command->SetRpcId(TString(u"a\"b"));
    bad->Command->Input().Assign({u"x", u"Nope=1"});
    bad->Command->Execute();
    bad->Command->Send();
    EXPECT_EQ(bad->Context.Status, 200);
    EXPECT_EQ(MaskMilliseconds(bad->Context.Body),
              "{\"id\":\"a\\\"b\",\"jsonrpc\":\"2.0\",\"error\":{\"code\":-32602,\"message\":\"Invalid params.\","
              "\"data\":[\"Error: Wrong parameter.\",\"Parameter=NOPE=1\"]},\"statistic\":[\"Server "
              "Milliseconds=<n>\"]}");
}

TEST(DataCommand, ErrorAnswersAndStatus) {
    // An empty output is a failure with "Invalid content." and status 400.
    auto empty = RunCommand({u"x"}, nullptr);
    EXPECT_EQ(empty->Context.Status, 400);
    EXPECT_EQ(MaskMilliseconds(empty->Context.Body),
              "{\"error\":{\"message\":\"Invalid content.\",\"data\":[\"Output is empty\"]},\"statistic\":[\"Server "
              "Milliseconds=<n>\"]}");
    // Lines named Line stay out of the data.
    auto lines = RunCommand({u"x"}, [](TTestCommand& c) {
        // The status is not the point here but the data array: it keeps the error line and Value,
        // and skips the line number between them.
        c.Output().Error(u"Invalid line.");
        c.Output().Value(u"Line", int32_t(3));
        c.Output().Value(u"Value", u"q");
    });
    EXPECT_NE(lines->Context.Body.find("\"data\":[\"Error: Invalid line.\",\"Value=q\"]"), std::string::npos);
    // A success without fields answers an empty result object.
    auto noFields = RunCommand({u"x"}, [](TTestCommand& c) { c.Output().Ok(); });
    EXPECT_EQ(MaskMilliseconds(noFields->Context.Body), "{\"result\":{},\"statistic\":[\"Server Milliseconds=<n>\"]}");
}

TEST(DataCommand, NoTrailingCommaWithoutStatistic) {
    TTestCommand command(nullptr, WriteTwoRecords);
    command.Input().Add(u"x");
    command.SetEndpoint(E::ceApi);
    command.Execute();
    // Execute has added its time line by now, so the list is emptied afterwards. The answer must
    // then drop the whole statistic member together with the comma before it.
    command.Statistic().Clear();
    EXPECT_EQ(command.JsonAnswer(),
              "{\"result\":{\"fields\":[{\"name\":\"Name\",\"type\":\"String\"},{\"name\":\"Count\",\"type\":"
              "\"Integer\"}],\"records\":[[\"a\",1],[\"b\",2]]}}");
}

TEST(DataCommand, AcceptHeaderChoosesTheFormat) {
    // Matching ignores case and looks at the first entry of a list. Incomplete names have meanings
    // of their own: "application/field" gives the formatted fields form and "application/" the
    // JavaScript stream. A parameter behind octet-stream makes it unknown, and unknown types fall
    // back to compact JSON.
    const struct {
        std::string Accept;
        F Format;
    } cases[] = {
        {"", F::cfJson},
        {"*/*", F::cfJson},
        {"application/json", F::cfJson},
        {"APPLICATION/FORMATTED+JSON", F::cfFormattedJson},
        {"application/field+json", F::cfFieldsJson},
        {"application/field", F::cfFieldsFormattedJson},
        {"application/field-formatted+json", F::cfFieldsFormattedJson},
        {"application/octet-stream", F::cfStream},
        {"application/javascript+octet-stream", F::cfJavaScriptStream},
        {"application/", F::cfJavaScriptStream},
        {"application/json, text/plain", F::cfJson},
        {"application/json; charset=utf-8", F::cfJson},
        {"application/octet-stream;q=0.9", F::cfJson},
        {"text/html", F::cfJson},
    };
    for (const auto& c : cases) {
        TFakeContext context;
        if (!c.Accept.empty()) context.Headers["accept"] = c.Accept;
        // The command is never executed; format and stream flag are read straight after
        // construction.
        TTestCommand command(&context, nullptr);
        EXPECT_EQ(command.Format(), c.Format) << c.Accept;
        EXPECT_EQ(command.Stream().JavaScript(), c.Format == F::cfJavaScriptStream) << c.Accept;
    }
}

// One request and what the parameter check makes of it. An empty CheckedInput means that the input
// is not compared, which the failing cases use.
struct TParameterCase {
    TStringList Input;
    TStringList Output;        // first lines of the output
    TStringList CheckedInput;  // the input after the check, when it succeeds
    int ErrorCode;
};

TEST(DataCommand, ParameterStage) {
    // Keys are reduced to letters and digits, upper-cased and expanded from the short name, so
    // "dim-ension = x " becomes DIMENSION=x. An empty number becomes 0 for Count and Big but 1 for
    // Ratio. Limits are those of the type: 2147483648 is one past the 32 bit maximum and fails for
    // Count but passes for Big, while 9223372036854775808 fails there too. A rejected parameter
    // sets -32602; a success leaves the code at -32000.
    const TParameterCase cases[] = {
        // Short names, normalised keys and values.
        {{u"x", u"dim = Sales"}, {u"OK"}, {u"x", u"DIMENSION=Sales"}, -32000},
        {{u"x", u"Dims=a"}, {u"OK"}, {u"x", u"DIMENSIONS=a"}, -32000},
        {{u"x", u"dim-ension = x "}, {u"OK"}, {u"x", u"DIMENSION=x"}, -32000},
        {{u"x", u"Dim=a", u"dim=b"}, {u"Error: Not unique.", u"Parameter=DIM"}, {}, -32602},
        {{u"x", u"Dimensions=a", u"Dimensions=b"}, {u"OK"}, {u"x", u"DIMENSIONS=a", u"DIMENSIONS=b"}, -32000},
        {{u"x", u"Nope=1"}, {u"Error: Wrong parameter.", u"Parameter=NOPE=1"}, {}, -32602},
        {{u"x", u"=1"}, {u"Error: No equal separator.", u"Parameter==1"}, {}, -32602},
        {{u"x", u"Flag"}, {u"Error: Wrong boolean parameter.", u"Parameter=FLAG="}, {}, -32602},
        {{u"x", u"Dimension"}, {u"OK"}, {u"x", u"DIMENSION="}, -32000},
        {{u"x", u"flag= yes"}, {u"OK"}, {u"x", u"FLAG=TRUE"}, -32000},
        {{u"x", u"flag=Off"}, {u"OK"}, {u"x", u"FLAG=FALSE"}, -32000},
        {{u"x", u"flag=maybe"}, {u"Error: Wrong boolean parameter.", u"Parameter=FLAG=maybe"}, {}, -32602},
        {{u"x", u"Count="}, {u"OK"}, {u"x", u"COUNT=0"}, -32000},
        {{u"x", u"Big="}, {u"OK"}, {u"x", u"BIG=0"}, -32000},
        {{u"x", u"Ratio="}, {u"OK"}, {u"x", u"RATIO=1"}, -32000},
        {{u"x", u"Ratio=1.5e3"}, {u"OK"}, {u"x", u"RATIO=1.5E3"}, -32000},
        {{u"x", u"Ratio=1,5"}, {u"Error: Wrong double parameter.", u"Parameter=RATIO=1,5"}, {}, -32602},
        {{u"x", u"Count=2147483648"}, {u"Error: Wrong integer parameter.", u"Parameter=COUNT=2147483648"}, {}, -32602},
        {{u"x", u"Big=2147483648"}, {u"OK"}, {u"x", u"BIG=2147483648"}, -32000},
        {{u"x", u"Big=9223372036854775808"}, {u"Error: Wrong integer parameter."}, {}, -32602},
        {{u"x", u"File=a/b/c.txt"}, {u"OK"}, {u"x", u"FILE=a\\b\\c.txt"}, -32000},
        {{u"x", u"Item= [ north east ] "}, {u"OK"}, {u"x", u"ITEM=NORTH EAST"}, -32000},
        // The line is trimmed as a whole; a Text value keeps its inner blanks.
        {{u"x", u"Text=  keep  "}, {u"OK"}, {u"x", u"TEXT=  keep"}, -32000},
        {{u"x", u"COMMENT=anything", u"com-ment=too"}, {u"OK"}, {u"x", u"COMMENT=anything", u"COMMENT=too"}, -32000},
        // A Uid line is dropped before the parameter stage when no session is needed.
        {{u"x", u"Uid=ABC", u"Count=1"}, {u"OK"}, {u"x", u"COUNT=1"}, -32000},
    };
    for (const auto& c : cases) {
        TTestCommand command(nullptr, [](TTestCommand& t) { t.Output().Ok(); });
        command.Input().Assign(c.Input);
        command.Execute();
        const auto& out = command.Output().Lines();
        // Stops here if the output is too short, because the next line builds a range of that
        // length and would run past the end.
        ASSERT_GE(out.size(), c.Output.size()) << StrToUtf8(c.Input.back());
        // Only the leading lines are compared, so a case may leave out what follows, as the one
        // for the overflowing Big does with its parameter line.
        EXPECT_EQ(TStringList(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.Output.size())), c.Output)
            << StrToUtf8(c.Input.back());
        if (!c.CheckedInput.empty()) {
            EXPECT_EQ(command.Input().Lines(), c.CheckedInput) << StrToUtf8(c.Input.back());
        }
        EXPECT_EQ(command.ErrorCode(), c.ErrorCode) << StrToUtf8(c.Input.back());
    }
}

// A request of many lines is checked in parts on several threads: it answers as one checked line
// after the other would, with the first failing line in the request's order, wherever the parts
// end, and each line normalised where it stands.
TEST(DataCommand, LargeRequestsAnswerTheFirstFailingLine) {
    // 3 * 2048 + 100 = 6244 lines, so the last index is 6243. The cases place their lines far
    // apart, for example at 2100 and 5000, so that they do not fall next to each other.
    constexpr size_t kLines = 3 * 2048 + 100;
    const struct {
        // Lines placed over the filler, by their index in the request.
        std::vector<std::pair<size_t, TString>> Lines;
        TStringList Output;
    } cases[] = {
        {{{kLines - 1, u"Nope=1"}}, {u"Error: Wrong parameter.", u"Parameter=NOPE=1"}},
        // A failing check in an earlier part answers before a wrong name in a later one.
        {{{2100, u"Flag=maybe"}, {5000, u"Nope=1"}}, {u"Error: Wrong boolean parameter.", u"Parameter=FLAG=maybe"}},
        {{{5000, u"Flag=maybe"}, {2100, u"=1"}}, {u"Error: No equal separator.", u"Parameter==1"}},
        // A unique parameter's second line fails, however far from the first, before a later error.
        {{{1, u"Dimension=a"}, {4200, u"dim=b"}, {6000, u"Count=x"}}, {u"Error: Not unique.", u"Parameter=DIM"}},
        {{{4200, u"Dimension=a"}, {6000, u"Count=x"}}, {u"Error: Wrong integer parameter.", u"Parameter=COUNT=x"}},
    };
    for (const auto& c : cases) {
        // The filler is a valid parameter that may repeat, so only the lines laid over it can
        // fail. Index 0 is replaced by the command name, which the parameter check does not treat
        // as a parameter.
        TStringList input(kLines, u"Dimensions=a");
        input[0] = u"x";
        // In the third case the line for 5000 is listed before the one for 2100; the answer must
        // still follow the position in the request, not the order in this table.
        for (const auto& [index, line] : c.Lines) input[index] = line;
        TTestCommand command(nullptr, [](TTestCommand& t) { t.Output().Ok(); });
        command.Input().Assign(input);
        command.Execute();
        const auto& out = command.Output().Lines();
        ASSERT_GE(out.size(), c.Output.size()) << StrToUtf8(c.Output.back());
        // Each expected output here has two lines, the message and the parameter.
        EXPECT_EQ(TStringList(out.begin(), out.begin() + 2), c.Output);
        EXPECT_EQ(command.ErrorCode(), -32602) << StrToUtf8(c.Output.back());
    }

    // Every line of every part is normalised and renamed as a line alone is; comments stay.
    const TStringList forms[][2] = {
        {{u"dims = a "}, {u"DIMENSIONS=a"}}, {{u"flag=yes"}, {u"FLAG=TRUE"}},   {{u"Count="}, {u"COUNT=0"}},
        {{u"Item=[b]"}, {u"ITEM=B"}},        {{u"com-ment=c"}, {u"COMMENT=c"}}, {{u"Ratio=2"}, {u"RATIO=2"}},
    };
    TStringList input{u"x"}, expected{u"x"};
    for (size_t i = 1; i < kLines; ++i) {
        input.push_back(forms[i % std::size(forms)][0].front());
        expected.push_back(forms[i % std::size(forms)][1].front());
    }
    TTestCommand command(nullptr, [](TTestCommand& t) { t.Output().Ok(); });
    command.Input().Assign(input);
    command.Execute();
    EXPECT_EQ(command.Output().Lines().front(), u"OK");
    EXPECT_EQ(command.Input().Lines(), expected);
    // Flag lines stand at 1, 7, 13 and so on up to 6241, which makes 1041; the formula gives (6244
    // + 2) / 6 = 1041. A line lost or doubled where two parts meet would change the number.
    EXPECT_EQ(command.Texts(u"Flag").size(), (kLines + 2) / std::size(forms));
    EXPECT_EQ(command.ErrorCode(), -32000);
}

// Operations read the values typed: as the check left them, or as an internal caller gave them.
TEST(DataCommand, TypedParameterValues) {
    // A copy of everything read during a run, so that it can be compared after the command has
    // finished.
    struct TValues {
        bool GivenDimension, GivenCount, Flag;
        TString Dimension;
        TStringList Dimensions, Items;
        int32_t Count;
        int64_t Big;
        double Ratio;
    };
    // Reads the same names in each of the three runs below. Given tells a parameter that was sent
    // from one that only reads as its default.
    const auto read = [](TTestCommand& t) {
        return TValues{t.Given(u"Dimension"), t.Given(u"Count"),      t.Bool(u"Flag"),
                       t.Text(u"Dimension"),  t.Texts(u"Dimensions"), t.Texts(u"Item"),
                       t.Integer(u"Count"),   t.Int64(u"Big"),        t.Double(u"Ratio")};
    };
    TValues checked{}, internal{}, absent{};
    TTestCommand command(nullptr, [&](TTestCommand& t) { checked = read(t); });
    // Dims and Dimensions are the same parameter by short and long name, and Texts returns their
    // values in request order. Item is stripped of brackets and upper-cased, so [x] and y read as
    // X and Y.
    command.Input().Assign({u"x", u"dim = Sales", u"Dims=a", u"flag=yes", u"Count= 7", u"Big=2147483648", u"Ratio=1.5",
                            u"Dimensions=b", u"Item=[x]", u"Item=y"});
    command.Execute();
    EXPECT_TRUE(checked.GivenDimension && checked.GivenCount && checked.Flag);
    EXPECT_EQ(checked.Dimension, u"Sales");
    EXPECT_EQ(checked.Dimensions, (TStringList{u"a", u"b"}));
    EXPECT_EQ(checked.Items, (TStringList{u"X", u"Y"}));
    EXPECT_EQ(checked.Count, 7);
    EXPECT_EQ(checked.Big, 2147483648LL);
    EXPECT_EQ(checked.Ratio, 1.5);

    TTestCommand inner(nullptr, [&](TTestCommand& t) { internal = read(t); });
    // An internal command does not go through the check, so its lines stay as typed. The readers
    // must still find Dim, FLAG and count by name and take "True" as true.
    inner.SetInternal(true);
    inner.Input().Assign({u"x", u"Dim=Sales", u"FLAG=True", u"count=3"});
    inner.Execute();
    EXPECT_TRUE(internal.GivenDimension && internal.Flag);
    EXPECT_EQ(internal.Dimension, u"Sales");
    EXPECT_EQ(internal.Count, 3);

    // Not given: the declared default, else empty, false or 0.
    TTestCommand none(nullptr, [&](TTestCommand& t) { absent = read(t); });
    none.Input().Assign({u"x"});
    none.Execute();
    EXPECT_FALSE(absent.GivenDimension || absent.GivenCount || absent.Flag);
    EXPECT_TRUE(absent.Dimension.empty() && absent.Dimensions.empty());
    EXPECT_EQ(absent.Count, 0);
}

// The lines of several names in the order they stand, whichever name each gives, as the check left
// them or as an internal caller gave them.
TEST(DataCommand, OrderedReaderKeepsTheLineOrderAcrossNames) {
    // Lines of several names are interleaved, with Count and Flag among them, which the reader is
    // not asked for and must leave out.
    const TStringList input{u"x",       u"Item=[b]", u"dim=Sales", u"Dimensions=a", u"Item=c",
                            u"Count=1", u"Dims=d",   u"Item=e",    u"Flag=yes"};
    const auto read = [](const TTestCommand& t) {
        // The number in front of each value is the index in this array: Item is 1 and Dimension 2,
        // whatever their place in the declaration. Ratio is asked for but not sent, so 3 never
        // appears.
        const TStringView names[] = {u"Dimensions", u"Item", u"Dimension", u"Ratio"};
        std::string text;
        for (const TDataCommand::TParameterLine& line : t.ParameterLines(names))
            text += (text.empty() ? "" : "|") + std::to_string(line.Name) + ":" + StrToUtf8(line.Value);
        return text;
    };
    std::string checked, internal;
    TTestCommand command(nullptr, [&](TTestCommand& t) { checked = read(t); });
    command.Input().Assign(input);
    command.Execute();
    EXPECT_EQ(checked, "1:B|2:Sales|0:a|1:C|0:d|1:E");
    TTestCommand inner(nullptr, [&](TTestCommand& t) { internal = read(t); });
    inner.SetInternal(true);
    inner.Input().Assign(input);
    inner.Execute();
    // The same order as above but with raw values: [b] keeps its brackets and c and e their lower
    // case, because no check has normalised them.
    EXPECT_EQ(internal, "1:[b]|2:Sales|0:a|1:c|0:d|1:e");
}

// A set of names is remembered by where its views lie; the same views over other units are
// another set, as a walk's names on the stack are from call to call.
TEST(DataCommand, NameSetsAreLookedUpByTheirUnits) {
    TTestCommand command(nullptr, {});
    const THttpCommandParameterList& parameters = command.Parameters();
    // The found indexes are copied out of the span, so a comparison does not depend on what the
    // list keeps between calls.
    const auto indexes = [&](std::span<const TStringView> names) {
        const std::span<const int> found = parameters.IndexesOfNames(names);
        return std::vector<int>(found.begin(), found.end());
    };
    // The strings own the units that the views in names point at, so changing them below changes
    // what the views show without touching the views.
    TString first = u"Count", second = u"Ratio";
    const TStringView names[] = {first, second};
    EXPECT_EQ(indexes(names), (std::vector<int>{3, 5}));
    // The second call with the same units must give the same answer as the first, now that the set
    // has been seen.
    EXPECT_EQ(indexes(names), (std::vector<int>{3, 5}));
    // The same places, other units: "Fount" is not declared, "Text " is Text.
    first[0] = u'F';
    // Five units replace five, so the length stays the same and the buffer need not be moved. The
    // assertion after it makes sure of that, since otherwise the view would point at freed memory
    // and the test would prove nothing.
    second.replace(0, 5, u"Text ");
    ASSERT_EQ(TStringView(second).data(), names[1].data());
    // An undeclared name gives -1 in its own slot and does not disturb the others. A lookup that
    // went by address alone would return 3 and 5 again.
    EXPECT_EQ(indexes(names), (std::vector<int>{-1, 9}));
}

// A list that shares another's parameters and then declares one more declares it in a copy of
// its own: the other list, and the lookups remembered for it, stay as they were.
TEST(DataCommand, SharedParametersAreCopiedBeforeOneIsAdded) {
    TTestCommand command(nullptr, {});
    const THttpCommandParameterList& declared = command.Parameters();
    THttpCommandParameterList shared;
    // After sharing, both lists answer from the same parameters, so Item has index 7 in either one
    // and Table is in neither.
    shared.Share(declared);
    EXPECT_TRUE(shared.Shares(declared));
    EXPECT_EQ(shared.IndexOfName(u"Item"), 7);
    EXPECT_EQ(shared.IndexOfName(u"Table"), -1);

    shared.AddParameter(u"Table", PK::pkString, {PP::ppNeeded}, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(shared.Shares(declared));
    EXPECT_EQ(shared.Count(), declared.Count() + 1);
    // A new parameter goes to the end: with ten declared at 0 to 9, Table gets index 10, and both
    // its full and its short name lead there.
    EXPECT_EQ(shared.IndexOfName(u"Table"), static_cast<int>(declared.Count()));
    EXPECT_EQ(shared.IndexOfName(u"Tab"), static_cast<int>(declared.Count()));  // its short name
    EXPECT_EQ(shared.IndexOfName(u"Item"), 7);
    EXPECT_EQ(declared.IndexOfName(u"Table"), -1);
    EXPECT_EQ(declared.FindParameter(u"Table"), nullptr);
    // The objects must differ, not only the lists: a parameter still held in common could be
    // changed through one list and show in the other.
    EXPECT_NE(&shared[7], &declared[7]);
    EXPECT_EQ(shared[7].Key(), u"ITEM");
    // A name that is declared already is refused with an exception, so two parameters cannot
    // answer to one key.
    EXPECT_THROW(shared.AddParameter(u"Item", PK::pkString, {}, nullptr, nullptr, nullptr, nullptr), std::logic_error);
}

// A read of a name the command does not declare is a programming error that the test build
// stops at; Declares is the way to ask.
TEST(DataCommand, ReadingAnUndeclaredNameStopsTheTestBuild) {
    TTestCommand command(nullptr, {});
    command.Input().Assign({u"x", u"Count=1"});
    // Declares accepts the full name and the short one, but not just any beginning of a name: dim
    // is found, Dimensio is not.
    EXPECT_TRUE(command.Declares(u"Count"));
    EXPECT_TRUE(command.Declares(u"dim"));
    EXPECT_FALSE(command.Declares(u"Nope"));
    // A name is its ASCII letters and digits, upper-cased: no more, no less.
    EXPECT_TRUE(command.Declares(u" di-men sion "));
    // The accented letter is no ASCII letter and is dropped, which leaves DIMENSION. An additional
    // s, as in the next line, is kept and makes another name.
    EXPECT_TRUE(command.Declares(u"Dimension\u00e9"));
    EXPECT_FALSE(command.Declares(u"Dimensionss"));
    EXPECT_FALSE(command.Declares(u"Dimensio"));
    EXPECT_FALSE(command.Declares(u""));
    // A command that declares nothing (the system's own) reads any name.
    EXPECT_TRUE(test::TTestDataCommand({u"Internal", u"Nope=1"}).Declares(u"Nope"));
#if defined(__SANITIZE_ADDRESS__)
    // This style starts the test program anew for the child process instead of only forking, which
    // is the safer way when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against what the child writes to its error output, so the message
    // must name both the command and the parameter.
    EXPECT_DEATH(command.Text(u"Nope"), "\"Show Test Things\" reads the parameter \"Nope\"");
    const TStringView names[] = {u"Count", u"Nope"};
    EXPECT_DEATH(command.ParameterLines(names), "reads the parameter \"Nope\"");
#else
    // The checks of Declares above have run by now; the skip only marks that the death tests did
    // not.
    GTEST_SKIP() << "only the test build stops at an undeclared name";
#endif
}

// A long name and the short name of another that differ by a letter read their own lines.
TEST(DataCommand, NamesReadTheirOwnLines) {
    TTestCommand command(nullptr, [](TTestCommand& t) { t.Output().Ok(); });
    command.Input().Assign({u"x", u"Dims=many", u"Dim=one", u"Count=2"});
    command.Execute();
    ASSERT_EQ(command.Output()[0], u"OK");
    // The readers normalise the names they are given as the check does, so "dimension", "DIM" and
    // "dim ensions" all work after the run. Dims and Dim must not read each other's line.
    EXPECT_EQ(command.Text(u"dimension"), u"one");
    EXPECT_EQ(command.Text(u"DIM"), u"one");
    EXPECT_EQ(command.Texts(u"dim ensions"), TStringList{u"many"});
    EXPECT_EQ(command.Integer(u"count"), 2);
    EXPECT_EQ(command.Text(u"Ratio"), u"");
}

// One object renewed between runs answers each run as a new object would: nothing that a run
// checked, found, wrote, answered or was refused stays for the next.
TEST(DataCommand, RenewedCommandAnswersAsANewOne) {
    // Writes a record only when a Dimension is given, so the runs below alternate between answers
    // with records, bare successes and errors.
    const TTestCommand::TRunner runner = [](TTestCommand& t) {
        if (!t.Given(u"Dimension")) {
            t.Output().Ok();
            return;
        }
        t.WriteFieldsPart();
        t.InitRecords();
        t.WriteString(t.Text(u"Dimension"));
        t.WriteInteger(t.Integer(u"Count"));
        t.WriteRecords(1);
        t.Statistic().Value(u"Records", int32_t{1});
        t.Output().Ok();
    };
    // The order matters: each request leaves something behind that would spoil the next one if
    // Renew kept it, such as a masked password, a unique parameter already seen, records or an
    // error code.
    const TStringList runs[] = {
        {u"x", u"Dimension=a", u"Count=1", u"Password=secret"},
        // Dimension may be given once: a run that kept the last one's would refuse it.
        {u"x", u"dim=b"},
        // No record: the last run's fields and records must not show.
        {u"x", u"Ratio=2"},
        {u"x", u"Count=many"},
        {u"x", u"Dimension=c", u"Flag=yes"},
        {u"x", u"Nope=1"},
        {u"x", u"Dimension=d"},
    };
    for (const char* accept : {"application/json", "application/field-formatted+json"}) {
        TFakeContext context;
        context.Headers["accept"] = accept;
        // This one object goes through all the runs, while a fresh one is made for each of them as
        // the yardstick.
        TTestCommand renewed(&context, runner);
        bool first = true;
        for (const TStringList& input : runs) {
            TTestCommand fresh(&context, runner);
            fresh.Input().Assign(input);
            fresh.Execute();
            // Not before the first run, so that a newly made command is also compared without a
            // renewal.
            if (!first) renewed.Renew();
            first = false;
            renewed.Input().Assign(input);
            renewed.Execute();
            const std::string label = accept + std::string(" ") + StrToUtf8(input.back());
            // The answer alone would not show everything: normalised input and error code are
            // compared too, since leftovers there need not reach the JSON.
            EXPECT_EQ(MaskMilliseconds(renewed.JsonAnswer()), MaskMilliseconds(fresh.JsonAnswer())) << label;
            EXPECT_EQ(renewed.Input().Lines(), fresh.Input().Lines()) << label;
            EXPECT_EQ(renewed.ErrorCode(), fresh.ErrorCode()) << label;
        }
    }
}

TEST(DataCommand, NeededParametersKeepTheDefaultCode) {
    TTestCommand command(nullptr, [](TTestCommand& t) { t.Output().Ok(); });
    command.AddNeededParameter();
    command.Input().Assign({u"x", u"Count=1"});
    command.Execute();
    // The missing parameter is reported in its declared spelling, Table, while a wrong line is
    // reported with its upper-cased key. The code stays at -32000, unlike the -32602 of a wrong
    // parameter.
    EXPECT_EQ(command.Output().Lines(), (TStringList{u"Error: Parameter needed.", u"Parameter=Table"}));
    EXPECT_EQ(command.ErrorCode(), -32000);
}

TEST(DataCommand, InternalCommandsSkipTheCheck) {
    // The command asks for a session, has no context and gets an undeclared name. As an ordinary
    // request each of these would matter; as an internal one it simply runs.
    TTestCommand command(nullptr, [](TTestCommand& t) { t.Output().Ok(); }, {THttpCommandNeeded::cnUid});
    command.SetInternal(true);
    EXPECT_EQ(command.Endpoint(), E::ceRpc);
    command.Input().Assign({u"x", u"Nope=1"});
    command.Execute();
    EXPECT_TRUE(command.Success());
}

TEST(DataCommand, StatisticLinesAreSorted) {
    // Alpha is written after zeta but must come before it, and the time line that the command adds
    // itself is sorted in between them.
    auto run = RunCommand({u"x"}, [](TTestCommand& c) {
        c.Statistic().Value(u"zeta", int32_t(1));
        c.Statistic().Value(u"Alpha", int32_t(2));
        c.Output().Ok();
    });
    const auto& stat = run->Command->Statistic().Lines();
    ASSERT_EQ(stat.size(), 3u);
    EXPECT_EQ(stat[0], u"Alpha=2");
    EXPECT_TRUE(stat[1].starts_with(u"Server Milliseconds="));
    EXPECT_EQ(stat[2], u"zeta=1");
}

TEST(DataCommand, SecretsAreMaskedAfterTheRun) {
    TString seen;
    auto run = RunCommand({u"x", u"Password = secret", u"Count=1"}, [&](TTestCommand& c) {
        // Read inside the run, under the normalised key and without the blanks around the equal
        // sign that were sent.
        seen = c.Input().ValueByName(u"PASSWORD");
        c.Output().Ok();
    });
    EXPECT_EQ(seen, u"secret");  // Run sees the real value
    EXPECT_EQ(run->Command->Input()[1], u"// *** Password replaced in log ***");
    // The copy of the request in Text is masked as well; masking only Input would leave the
    // password readable there.
    EXPECT_EQ(run->Command->Text()[1], u"// *** Password replaced in log ***");
    EXPECT_EQ(run->Command->Input()[2], u"COUNT=1");
}

TEST(DataCommand, UnexpectedErrorBlock) {
    auto run = RunCommand({u"x", u"Count=1", u"Password=hunter2"}, [](TTestCommand& c) {
        // Written before the exception, so these lines must show up in the [Output] part of the
        // error. The Uid line is left out there, as the password is in the [Input] part.
        c.Output().Value(u"Step", int32_t(1));
        c.Output().Value(u"Uid", u"SESSION");
        throw std::runtime_error("boom");
    });
    EXPECT_EQ(run->Context.Status, 500);
    // The block replaces the earlier output. The input shows COUNT=1, the normalised form, because
    // the check was finished when the run threw.
    EXPECT_EQ(run->Command->Output().Lines(),
              (TStringList{u"Error: Unexpected error. Please copy this message and send it to the support.", u"[Id]",
                           u"  FEA533D4-4D75-4E37-9A7F-50997E7E8D65", u"[Error]", u"  boom", u"[Input]", u"  x",
                           u"  COUNT=1", u"[Output]", u"  Step=1"}));
    EXPECT_EQ(run->Context.Body.find("hunter2"), std::string::npos);
    EXPECT_EQ(run->Context.Body.find("SESSION"), std::string::npos);
}

TEST(DataCommand, UnknownCommandAnswers) {
    // The same request through both endpoints: the API answers 404, while JSON-RPC keeps 200 and
    // tells the failure by its code in the body.
    for (E endpoint : {E::ceApi, E::ceRpc}) {
        TFakeContext context;
        TDataUnknown command(&context);
        command.SetEndpoint(endpoint);
        command.Input().Assign({u"Nothing Here", u"Uid=ABC", u"Whatever=1"});
        command.Execute();
        command.Send();
        EXPECT_EQ(context.Status, endpoint == E::ceApi ? 404 : 200);
        // The Uid is still taken from the request although the command itself is unknown.
        EXPECT_EQ(command.Uid(), u"ABC");
        EXPECT_EQ(command.ErrorCode(), -32601);
        EXPECT_EQ(command.Output().Lines(), (TStringList{u"Error: Unknown command.", u"Command=Nothing Here"}));
    }
    // A request whose first line is no usable name keeps the default code -32000 and answers 400.
    // A name that only looks like a comment is repeated in the output, a blank one is not.
    const struct {
        TStringList Input;
        TStringList Output;
        int Code;
    } cases[] = {
        {{u"uid=abc"}, {u"Error: Empty command."}, -32000},
        {{}, {u"Error: Empty command."}, -32000},
        // A blank name, or one that reads as a comment, is a bad request rather than a missing command.
        {{u" ", u"Uid=abc"}, {u"Error: Empty command."}, -32000},
        {{u"--Test", u"Uid=abc"}, {u"Error: Empty command.", u"Command=--Test"}, -32000},
    };
    for (const auto& c : cases) {
        TFakeContext context;
        TDataUnknown command(&context);
        command.SetEndpoint(E::ceApi);
        command.Input().Assign(c.Input);
        command.Execute();
        EXPECT_EQ(command.Output().Lines(), c.Output);
        EXPECT_EQ(command.ErrorCode(), c.Code);
        // Send is not called here, so the status must already be set in the context when Execute
        // returns.
        EXPECT_EQ(context.Status, c.Code == -32601 ? 404 : 400);
    }
}

TEST(DataCommand, CommandNameAndDocumentationAddress) {
    TTestCommand command(nullptr, nullptr);
    EXPECT_EQ(command.CommandName(), u"SHOWTESTTHINGS");
    // The group gives the directories and the name the page: "Dimension/Tree" is lower-cased and
    // the blanks of "Show Test Things" become hyphens. Only the end is compared, so the test does
    // not depend on the base address.
    EXPECT_TRUE(command.DocumentationUrl().ends_with(u"dimension/tree/show-test-things.html"));
    // Fields are stored trimmed.
    EXPECT_EQ(command.Fields()[0].Name(), u"Name");
}

TEST(DataCommand, JsonRecordValueForms) {
    auto run = RunCommand({u"x"}, [](TTestCommand& c) {
        // The number of fields is announced before the fields themselves. The values that follow
        // wrap after each fourth one, so eight values make two rows.
        c.WriteFields(4);
        c.WriteField(u"S", TFieldKind::fkString);
        c.WriteField(u"D", TFieldKind::fkDouble);
        c.WriteField(u"B", TFieldKind::fkBoolean);
        c.WriteField(u"I", TFieldKind::fkInteger);
        c.InitRecords();
        c.WriteString(u"line\nbreak \"q\" \\ /");
        c.WriteDouble(0.5);
        c.WriteBoolean(true);
        c.WriteString(u"7");  // a text into a non-String field goes out unquoted
        c.WriteString(u"");
        // JSON has no form for infinity, so the value goes out as null.
        c.WriteDouble(std::numeric_limits<double>::infinity());
        c.WriteBoolean(false);
        c.WriteInteger(-1);
        c.Output().Ok();
    });
    // Quotes, backslash and line break are escaped while the slash stays as it is. The text 7
    // appears without quotes because its field is an Integer.
    EXPECT_NE(
        run->Context.Body.find("\"records\":[[\"line\\nbreak \\\"q\\\" \\\\ /\",0.5,true,7],[\"\",null,false,-1]]"),
        std::string::npos)
        << run->Context.Body;
    // The compact answer has no line breaks of its own, so one found here would be the unescaped
    // break from the first value.
    EXPECT_EQ(run->Context.Body.find('\n'), std::string::npos);
}

// The answer may grow to the server's DataServiceMaxAnswerBytes: the write that takes it past drops
// what was written and every later write is refused, so the producer ends there; whatever the run
// answers then, the answer is the error with the size reached and the bound.
TEST(DataCommand, AnswerPastItsBoundIsTheError) {
    auto host = std::make_shared<test::TFakeHost>();
    // A bound of 100 bytes is passed within a few rows, whichever of the two formats is used.
    host->Facts.DataServiceMaxAnswerBytes = 100;
    test::THostScope scope(host);
    for (const char* accept : {"", "application/octet-stream"}) {
        // Counts full rows only: it grows when both writes of a row were accepted. The limit of
        // 1000 in the loop is there to end it if no write were ever refused.
        int32_t written = 0;
        auto run = RunCommand(
            {u"x"},
            [&](TTestCommand& c) {
                c.WriteFieldsPart();
                c.InitRecords();
                while (written < 1000 && c.WriteString(u"0123456789") && c.WriteInteger(written)) ++written;
                EXPECT_TRUE(c.AnswerTooLarge());
                // After one refusal even a small value of another type is not accepted any more.
                EXPECT_FALSE(c.WriteDouble(1));
                // The run finishes as if all had gone well; neither the record count nor the Ok
                // may reach the answer.
                c.EndRecords(written);
                c.Output().Ok();
            },
            accept);
        EXPECT_LT(written, 10) << accept;
        EXPECT_EQ(run->Context.Status, 400) << accept;
        const TStringList output = run->Command->Output().Lines();
        ASSERT_EQ(output.size(), 3u) << accept;
        EXPECT_EQ(output[0], u"Error: Answer too large.");
        // The size the answer reached: the bound and the value that took it past.
        EXPECT_TRUE(StrStarts(u"Bytes=", output[1])) << StrToUtf8(output[1]);
        const int64_t bytes = std::stoll(StrToUtf8(StrValuePart(output[1])));
        // The size lies just past the bound: more than 100, and less than 130 because a single
        // short value took it over.
        EXPECT_GT(bytes, 100);
        EXPECT_LT(bytes, 130);
        EXPECT_EQ(output[2], u"MaxBytes=100");
        EXPECT_EQ(run->Command->Statistic().IndexOfName(u"Records"), -1);
        // Nothing of the records goes out: the stream holds only the closing parts.
        EXPECT_EQ(run->Context.Body.find("0123456789"), std::string::npos) << accept;
        EXPECT_NE(run->Context.Body.find("Answer too large."), std::string::npos) << accept;
    }
    // Within the bound nothing changes.
    host->Facts.DataServiceMaxAnswerBytes = 1000;
    auto within = RunCommand({u"x"}, WriteTwoRecords);
    EXPECT_EQ(within->Context.Status, 200);
    EXPECT_NE(within->Context.Body.find(R"("records":[["a",1],["b",2]])"), std::string::npos);
}

}  // namespace
}  // namespace molvex

namespace molvex {
namespace {

using test::TFakeDatabase;
using test::TFakeHost;
using test::TFakeUser;
using N = THttpCommandNeeded;

// A connected client: the host knows the session ABC, and the session has a database and a user.
// The tests change one piece and see which check notices. Members are initialised in the order
// they are declared, and Session is built from Context, Database and User, so it has to come after
// them.
struct TSessionFixture {
    std::shared_ptr<TFakeHost> Host = std::make_shared<TFakeHost>();
    std::shared_ptr<TFakeDatabase> Database = std::make_shared<TFakeDatabase>();
    std::shared_ptr<TFakeUser> User = std::make_shared<TFakeUser>();
    TFakeContext Context;
    std::shared_ptr<TCommandSession> Session = test::MakeSession(Context, "curl/8", Database, User);

    TSessionFixture() {
        // The header repeats the agent the session was made with; a request with another one is
        // refused unless the host allows it.
        Context.Headers["user-agent"] = "curl/8";
        Host->Sessions[u"ABC"] = Session;
    }

    // The host is installed only while the command runs, so it is gone again when the next case
    // builds its own fixture.
    TStringList Run(TStringList input, THttpCommandNeededSet needed) {
        test::THostScope scope(Host);
        TTestCommand command(
            &Context, [](TTestCommand& c) { c.Output().Ok(); }, needed);
        command.Input().Assign(input);
        command.Execute();
        return command.Output().Lines();
    }
};

TEST(DataCommandSession, CheckFailures) {
    // Each set adds one demand to the one before, so a failure can be pinned to the session, the
    // database or the user.
    const THttpCommandNeededSet uid{N::cnUid}, db{N::cnUid, N::cnDatabase}, admin{N::cnUid, N::cnDatabase, N::cnAdmin};
    // Change spoils one thing in a working fixture, and Error is the expected first line of the
    // output, empty for a success. The stopped server is refused even with nothing needed. The
    // four "Invalid connection" numbers tell which of agent, address, host and port did not match.
    const struct {
        const char* What;
        std::function<void(TSessionFixture&)> Change;
        THttpCommandNeededSet Needed;
        TStringList Input;
        TString Error;
    } cases[] = {
        {"ok", nullptr, admin, {u"x", u"Uid=ABC"}, u""},
        {"no uid", [](TSessionFixture&) {}, uid, {u"x"}, u"Error: No Uid."},
        {"unknown uid", nullptr, uid, {u"x", u"Uid=XYZ"}, u"Error: Not connected."},
        {"server stopped", [](TSessionFixture& f) { f.Host->Stopped = true; }, {}, {u"x"}, u"Error: Server stopped."},
        {"other agent",
         [](TSessionFixture& f) { f.Context.Headers["user-agent"] = "other"; },
         uid,
         {u"x", u"Uid=ABC"},
         u"Error: Invalid connection. (1)"},
        {"other agent allowed",
         [](TSessionFixture& f) {
             f.Context.Headers["user-agent"] = "other";
             // With this set, the changed agent that failed in the case before is accepted.
             f.Host->DynamicAgent = true;
         },
         uid,
         {u"x", u"Uid=ABC"},
         u""},
        {"other address",
         [](TSessionFixture& f) { f.Context.Address = u"10.9.9.9"; },
         uid,
         {u"x", u"Uid=ABC"},
         u"Error: Invalid connection. (2)"},
        {"other host",
         [](TSessionFixture& f) { f.Context.Host = u"127.0.0.1"; },
         uid,
         {u"x", u"Uid=ABC"},
         u"Error: Invalid connection. (3)"},
        {"other port",
         [](TSessionFixture& f) { f.Context.Port = 8701; },
         uid,
         {u"x", u"Uid=ABC"},
         u"Error: Invalid connection. (4)"},
        {"no database",
         [](TSessionFixture& f) { f.Session->FDatabase = nullptr; },
         db,
         {u"x", u"Uid=ABC"},
         u"Error: Database not selected."},
        {"database stopped",
         [](TSessionFixture& f) { f.Database->Lock.Stop(); },
         db,
         {u"x", u"Uid=ABC"},
         u"Error: Database stopped."},
        {"not admin",
         [](TSessionFixture& f) { f.User->Admin = false; },
         admin,
         {u"x", u"Uid=ABC"},
         u"Error: User is not administrator."},
        {"not designer",
         [](TSessionFixture&) {},
         {N::cnUid, N::cnDesigner},
         {u"x", u"Uid=ABC"},
         u"Error: User is not designer."},
        {"not import",
         [](TSessionFixture&) {},
         {N::cnUid, N::cnImport},
         {u"x", u"Uid=ABC"},
         u"Error: User is not import."},
        {"not sys tech",
         [](TSessionFixture&) {},
         {N::cnUid, N::cnSysTech},
         {u"x", u"Uid=ABC"},
         u"Error: Not connected as 'Sys' or 'SysTech'."},
        {"not sys tech or admin",
         [](TSessionFixture&) {},
         {N::cnUid, N::cnSysTechOrAdmin},
         {u"x", u"Uid=ABC"},
         u"Error: Not connected as 'Sys', 'SysTech' or 'Administrator'."},
        {"session lock stopped",
         [](TSessionFixture& f) { f.Host->SessionLock().Stop(); },
         uid,
         {u"x", u"Uid=ABC"},
         u"Output is empty"},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, because stopped locks and a removed database would
        // otherwise carry over to the next.
        TSessionFixture f;
        f.User->Admin = true;
        // A null Change and an empty function are not the same: only with a function, even an
        // empty one, does the user lose administrator rights. The first case thus runs as
        // administrator, and the cases for missing rights do not.
        if (c.Change) {
            f.User->Admin = false;
            c.Change(f);
        }
        TStringList out = f.Run(c.Input, c.Needed);
        if (c.Error.empty()) {
            ASSERT_FALSE(out.empty()) << c.What;
            EXPECT_EQ(out[0], u"OK") << c.What;
        } else if (c.Error == u"Output is empty") {
            // The text in the table is only a marker here; it is not an output line.
            EXPECT_TRUE(out.empty()) << c.What;  // a stopped lock fails without a message
        } else {
            ASSERT_FALSE(out.empty()) << c.What;
            EXPECT_EQ(out[0], c.Error) << c.What;
        }
    }
}

TEST(DataCommandSession, SessionGivesDatabaseAndUserAndIsStamped) {
    TSessionFixture f;
    test::THostScope scope(f.Host);
    TTestCommand command(&f.Context, [](TTestCommand& c) { c.Output().Ok(); }, {N::cnUid, N::cnDatabase});
    command.Input().Assign({u"x", u"Uid=ABC", u"Count=1"});
    command.Execute();
    EXPECT_EQ(command.Output()[0], u"OK");
    // The command must hold the very objects of the session, since shared pointers compare by
    // address.
    EXPECT_EQ(command.Database(), f.Database);
    EXPECT_EQ(command.User(), f.User);
    EXPECT_GT(f.Session->FLast.load(), 0);
    // When a session is needed the Uid line stays in its place and is masked after the run.
    // Without that need it is removed from the input, as the parameter cases show.
    EXPECT_EQ(command.Input()[1], u"// *** Uid replaced in log ***");
}

TEST(DataCommandSession, VariableReferences) {
    TSessionFixture f;
    // The references below spell the names DIM, Year and year, so they are found regardless of
    // case, and all three prefixes lead to the same variables.
    f.Database->Variables = {{u"Year", u"2024"}, {u"Dim", u"Sales"}};
    test::THostScope scope(f.Host);
    TStringList seen;
    TTestCommand command(&f.Context,
                         [&](TTestCommand& c) {
                             seen = c.Input().Lines();
                             c.Output().Ok();
                         },
                         {N::cnUid, N::cnDatabase});
    command.Input().Assign({u"x", u"Uid=ABC", u"Dimension=<var:DIM>-<Global:Year>-<GlobalVariable:year>",
                            u"Item=<Var:Missing>", u"text=<Var:Year>"});
    command.Execute();
    ASSERT_EQ(command.Output()[0], u"OK");
    // The index is 2 because the command name and the Uid line come first. The three references
    // turn into Sales, 2024 and 2024 with the hyphens between them kept.
    EXPECT_EQ(seen[2], u"DIMENSION=Sales-2024-2024");
    EXPECT_EQ(seen[3], u"ITEM=<VAR:MISSING>");  // unknown names stay, then the item is upper-cased
    // A parameter of kind text is not expanded: the reference stays as typed although Year exists.
    EXPECT_EQ(seen[4], u"TEXT=<Var:Year>");
}

// A send that fails drops the session, as JSON and as the stream; one the server cut off by a
// bound of its own keeps it.
TEST(DataCommandSession, FailedSendDropsTheSessionUnlessTheServerCutIt) {
    for (const bool stream : {false, true})
        for (const bool cut : {false, true}) {
            // The trace shows two digits, stream first and cut second, so 10 is the stream with an
            // ordinary failure.
            SCOPED_TRACE(std::to_string(stream) + std::to_string(cut));
            TSessionFixture f;
            test::THostScope scope(f.Host);
            f.Context.FailSend = true;
            f.Context.CutSend = cut;
            if (stream) f.Context.Headers["accept"] = "application/octet-stream";
            // The command needs a Uid, so it has a session that the failed send can drop. Execute
            // itself succeeds; only Send goes wrong.
            TTestCommand command(&f.Context, [](TTestCommand& c) { c.Output().Ok(); }, {N::cnUid});
            command.Input().Assign({u"x", u"Uid=ABC"});
            command.Execute();
            command.Send();
            // The fake host records the Uids it was told to delete: ABC for a plain failure, none
            // when the server made the cut.
            EXPECT_EQ(f.Host->Deleted, cut ? TStringList{} : TStringList{u"ABC"});
        }
}

}  // namespace
}  // namespace molvex
