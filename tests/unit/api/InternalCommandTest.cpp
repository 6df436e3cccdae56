/*
 * Tests calls that one command makes to another within the process: request lines run under the
 * calling command's session, and the answer comes back as output lines, statistic lines and a
 * table of typed values. A call needs the calling command and the input set before Run, and each
 * run replaces the results of the one before. The stream tests leave Run out and give ReadStream
 * whole, cut or malformed streams written step by step. The nesting test puts its own command
 * behind ExecuteCommand to reach the depth limit, and the last tests use the table alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "api/registry/CommandDeclaration.h"
#include "api/registry/DeclaredCommand.h"
#include "api/registry/InternalCallDepth.h"
#include "api/registry/InternalCommand.h"
#include "api/registry/UtilRequestLines.h"
#include "foundation/UtilString.h"
#include "support/FakeContext.h"
#include "support/FakeHost.h"

namespace molvex {
namespace {

using test::TFakeContext;
using test::TFakeDatabase;
using test::TFakeHost;
using test::TFakeUser;
using FT = TInternalFieldType;

// Stands for "no value", which is different from 0, false or an empty string: values compare equal
// only if their types match too.
const TInternalValue kNull = TInternalNull{};

// The command a script or calculation runs in: it has been checked with the session Uid.
class TCallerCommand : public TDataCommand {
public:
    // Sets the uid directly, as if the session check had already run. The tests never execute this
    // command; it merely lends its context and uid to the calls, which is why the loading methods
    // can stay empty.
    TCallerCommand(THttpServerContext* context, TString uid) : TDataCommand(context) { FUid = std::move(uid); }
    TString Name() const override { return u"Caller"; }
    TString GroupName() const override { return u""; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}
};

// A client connected to a database with the session S1; calls run in the name of Caller.
struct TSession {
    // The order of the members matters: Scope is initialized from Host, and Caller keeps the
    // address of Context, so both sources must be declared first.
    std::shared_ptr<TFakeHost> Host = std::make_shared<TFakeHost>();
    std::shared_ptr<TFakeDatabase> Database = std::make_shared<TFakeDatabase>();
    TFakeContext Context;
    test::THostScope Scope{Host};
    TCallerCommand Caller{&Context, u"S1"};

    // S1 is the one session the host knows. Tests use S2 as the uid of a caller who is not
    // connected.
    TSession() {
        Context.Headers["user-agent"] = "curl/8";
        Host->Sessions[u"S1"] = test::MakeSession(Context, "curl/8", Database, std::make_shared<TFakeUser>());
    }
};

TEST(InternalCommand, ReadsTheRecordsOfACallBack) {
    TSession session;
    TInternalCommand internal(THttpCommandCategory::ccInternal);
    internal.SetDataCommand(&session.Caller);
    internal.Input().Assign({u"Test", u"Do=2"});

    ASSERT_TRUE(internal.Run());
    ASSERT_TRUE(internal.Success());
    EXPECT_EQ(internal.Output().Lines(), TStringList{u"OK"});
    EXPECT_EQ(internal.Statistic().ValueByName(u"Records"), u"1");
    // Size and time vary from run to run, so the test asks whether the lines are there and not
    // what they say.
    EXPECT_NE(internal.Statistic().IndexOfName(u"Stream Bytes"), -1);
    EXPECT_NE(internal.Statistic().IndexOfName(u"Server Milliseconds"), -1);

    const TInternalCommandTable& table = internal.Table();
    ASSERT_EQ(table.FieldCount(), 1);
    // Field names are found in any case, and a missing name gives -1.
    EXPECT_EQ(table.FindFieldIndex(u"test"), 0);
    EXPECT_EQ(table.FindFieldIndex(u"Missing"), -1);
    EXPECT_EQ(table.Fields()[0].Name, u"Test");
    EXPECT_EQ(FieldTypeName(table.Fields()[0].FieldType), u"String");
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.RecordIndex(), 0);
    EXPECT_EQ(table.GetValue(0, 0), TInternalValue(TString(u"Do2")));
    EXPECT_EQ(table.FieldValue(u"TEST"), TInternalValue(TString(u"Do2")));
    EXPECT_EQ(table.GetValue(1, 0), kNull);  // past the last record
    EXPECT_EQ(table.GetValue(0, 1), kNull);
    // The caller's lines are untouched; the called command checked the caller's session.
    EXPECT_EQ(internal.Input().Lines(), (TStringList{u"Test", u"Do=2"}));

    // The next run replaces the result: no record this time.
    internal.Input().Assign({u"Test", u"Do=9"});
    // A successful call without records still brings its field list. The current record goes back
    // to -1, so the value of the earlier run can no longer be read.
    ASSERT_TRUE(internal.Run());
    EXPECT_EQ(internal.Table().FieldCount(), 1);
    EXPECT_EQ(internal.Table().RecordCount(), 0);
    EXPECT_EQ(internal.Table().RecordIndex(), -1);
    EXPECT_EQ(internal.Table().FieldValue(u"Test"), kNull);
    EXPECT_EQ(internal.Statistic().ValueByName(u"Records"), u"0");
}

TEST(InternalCommand, InputLinesAreHandedOverAsOneText) {
    TSession session;
    TInternalCommand internal(THttpCommandCategory::ccInternal);
    internal.SetDataCommand(&session.Caller);
    // One entry with a line break inside reaches the called command as two lines, the name Test
    // and the parameter Do=3. A value that contains a line break is therefore split in the same
    // way.
    internal.Input().Add(u"Test\r\nDo=3");
    ASSERT_TRUE(internal.Run());
    EXPECT_EQ(internal.Table().GetValue(0, 0), TInternalValue(TString(u"Do3")));
}

// The cases fail at different stages, from finding the command through the session check to the
// parameter check. The error must come back as the called command worded it, with its detail on a
// line of its own.
TEST(InternalCommand, FailedCalls) {
    const struct {
        const char* What;
        TString CallerUid;
        TStringList Input;
        TStringList Output;
    } cases[] = {
        {"empty input", u"S1", {}, {u"Error: Empty command."}},
        {"unknown command", u"S1", {u"No Such", u"A=1"}, {u"Error: Unknown command.", u"Command=No Such"}},
        {"caller not connected", u"S2", {u"Test", u"Do=1"}, {u"Error: Not connected."}},
        {"missing parameter", u"S1", {u"Test"}, {u"Error: Parameter needed.", u"Parameter=Do"}},
        {"wrong parameter", u"S1", {u"Test", u"Do=1", u"Dont=1"}, {u"Error: Wrong parameter.", u"Parameter=DONT=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TSession session;
        // A caller of its own for each case, because the uid differs; the session keeps just S1.
        TCallerCommand caller(&session.Context, c.CallerUid);
        TInternalCommand internal(THttpCommandCategory::ccInternal);
        internal.SetDataCommand(&caller);
        internal.Input().Assign(c.Input);
        // Left over from an earlier run: a run that executed replaces it.
        internal.Output().Add(u"OK");
        // The stale "OK" and the stale field are traps: if a failed run kept them, Success would
        // report the result of an earlier call and the table would show its columns.
        internal.Table().AddField({0, u"Old", FT::ftString});

        EXPECT_FALSE(internal.Run());
        EXPECT_EQ(internal.Output().Lines(), c.Output);
        EXPECT_FALSE(internal.Success());
        EXPECT_EQ(internal.Table().FieldCount(), 0);
        // The statistic is filled for failed calls too.
        EXPECT_NE(internal.Statistic().IndexOfName(u"Stream Bytes"), -1);
    }
}

TEST(InternalCommand, UidLineOfTheInputIsUsedFirst) {
    TSession session;
    TCallerCommand stranger(&session.Context, u"S2");
    TInternalCommand internal(THttpCommandCategory::ccInternal);
    internal.SetDataCommand(&stranger);
    // The caller's own uid S2 has no session, so success can come from the Uid line alone.
    internal.Input().Assign({u"Test", u"Do=1", u"Uid=S1"});
    // The result is stored first, so that on a failure the output check reports the error text
    // before the bare true or false.
    const bool ok = internal.Run();
    EXPECT_EQ(internal.Output()[0], u"OK");
    EXPECT_TRUE(ok);
}

// A command called again is renewed for the new lines: nothing the call before found, answered
// or connected to stays with it.
TEST(InternalCommand, CallsOfOneCommandAnswerAsFirstCalls) {
    TSession session;
    TCallerCommand stranger(&session.Context, u"S2");
    TInternalCommand internal(THttpCommandCategory::ccInternal);
    internal.SetDataCommand(&stranger);
    // The order of the calls is the test: each error follows or precedes a success, so that a
    // parameter, session, output or record carried over would show in the next row. Do=4 succeeds
    // without a record, after a call that failed for lack of a session.
    const struct {
        TStringList Input;
        TStringList Output;
        int Records;
    } calls[] = {
        {{u"Test", u"Do=1", u"Uid=S1"}, {u"OK"}, 1},
        {{u"Test", u"Uid=S1"}, {u"Error: Parameter needed.", u"Parameter=Do"}, 0},
        {{u"Test", u"Do=2", u"Do=3", u"Uid=S1"}, {u"Error: Not unique.", u"Parameter=DO"}, 0},
        {{u"Test", u"Do=2", u"Uid=S1"}, {u"OK"}, 1},
        // The caller's own session, which is none: the session of the call before is gone.
        {{u"Test", u"Do=1"}, {u"Error: Not connected."}, 0},
        {{u"Test", u"Do=4", u"Uid=S1"}, {u"OK"}, 0},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(StrToUtf8(StrJoin(call.Input, u"|", false, false, false)));
        internal.Input().Assign(call.Input);
        // Run returns true exactly when the output is the single line OK.
        EXPECT_EQ(internal.Run(), call.Output == TStringList{u"OK"});
        EXPECT_EQ(internal.Output().Lines(), call.Output);
        EXPECT_EQ(internal.Table().RecordCount(), call.Records);
    }
    // The last call found no record, yet its field is there: the list of fields belongs to the
    // answer and not to the records.
    EXPECT_EQ(internal.Table().Fields()[0].Name, u"Test");
}

TEST(InternalCommand, SuccessAndClear) {
    TInternalCommand internal(THttpCommandCategory::ccInternalLocked);
    EXPECT_EQ(internal.Category(), THttpCommandCategory::ccInternalLocked);
    // Asking for success before any run gives false and leaves an explanation in the output, so a
    // caller who prints the output after a failure never prints nothing.
    EXPECT_FALSE(internal.Success());
    EXPECT_EQ(internal.Output().Lines(), TStringList{u"Output is empty."});

    // Every part gets some content, so that Clear has something to remove in each, the current
    // record included.
    internal.Input().Add(u"Test");
    internal.Statistic().Add(u"Records=1");
    internal.Table().AddField({0, u"A", FT::ftInteger});
    internal.Table().AddRecord({int32_t{1}});
    internal.Clear();
    EXPECT_TRUE(internal.Input().Empty());
    EXPECT_TRUE(internal.Output().Empty());
    EXPECT_TRUE(internal.Statistic().Empty());
    EXPECT_EQ(internal.Table().FieldCount(), 0);
    EXPECT_EQ(internal.Table().RecordCount(), 0);
    EXPECT_EQ(internal.Table().RecordIndex(), -1);
}

// ---- The record stream ----------------------------------------------------------------------

THttpCommandStrings Lines(const TStringList& lines) {
    THttpCommandStrings strings;
    strings.Assign(lines);
    return strings;
}

// A stream as the command core writes it, one write per step, so a test can stop after any step.
std::vector<std::function<void(THttpCommandStream&)>> AllKindsSteps() {
    using S = THttpCommandStream;
    // The order of a whole answer: field count, the fields, start of the records, the values
    // record by record in field order, the record count, then the Output and Statistic parts and
    // the end mark. The ten values make two records of five fields, one field for each kind. A new
    // kind needs a field here and a value in both records.
    return {
        [](S& s) { s.WriteFields(5); },
        [](S& s) { s.WriteField(u"Name", TFieldKind::fkString); },
        [](S& s) { s.WriteField(u"Flag", TFieldKind::fkBoolean); },
        [](S& s) { s.WriteField(u"Count", TFieldKind::fkInteger); },
        [](S& s) { s.WriteField(u"Big", TFieldKind::fkInt64); },
        [](S& s) { s.WriteField(u"Amount", TFieldKind::fkDouble); },
        [](S& s) { s.InitRecords(); },
        [](S& s) { s.WriteString(u"Zürich"); },
        [](S& s) { s.WriteBoolean(true); },
        [](S& s) { s.WriteInteger(-7); },
        [](S& s) { s.WriteInt64(int64_t{1} << 40); },
        [](S& s) { s.WriteDouble(2.5); },
        [](S& s) { s.WriteString(u""); },
        [](S& s) { s.WriteBoolean(false); },
        [](S& s) { s.WriteInteger(3); },
        [](S& s) { s.WriteInt64(-2); },
        [](S& s) { s.WriteDouble(0.25); },
        [](S& s) { s.WriteRecords(2); },
        [](S& s) { s.AddPart(u"Output", Lines({u"OK"})); },
        [](S& s) {
            s.AddPart(u"Statistic", Lines({u"Records=2", u"Stream Bytes=99"}));
        },
        [](S& s) { s.AddEnd(); },
    };
}

TEST(InternalCommandStream, ReadsEveryFieldType) {
    THttpCommandStream stream;
    for (const auto& step : AllKindsSteps()) step(stream);
    TInternalCommand internal(THttpCommandCategory::ccInternal);
    ASSERT_TRUE(internal.ReadStream(stream));
    EXPECT_EQ(internal.Output().Lines(), TStringList{u"OK"});
    EXPECT_EQ(internal.Statistic().Lines(), (TStringList{u"Records=2", u"Stream Bytes=99"}));

    const TInternalCommandTable& table = internal.Table();
    const FT types[] = {FT::ftString, FT::ftBoolean, FT::ftInteger, FT::ftInt64, FT::ftDouble};
    ASSERT_EQ(table.FieldCount(), 5);
    // The index stored in a field must equal its position in the list, since values are read by
    // that position.
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(table.Fields()[static_cast<size_t>(i)].Index, i);
        EXPECT_EQ(table.Fields()[static_cast<size_t>(i)].FieldType, types[i]);
    }
    ASSERT_EQ(table.RecordCount(), 2);
    // After reading, the last record is the current one, not the first.
    EXPECT_EQ(table.RecordIndex(), 1);
    // The comparison includes the type of each value: -7 stored as a 64-bit integer would not be
    // equal. The fourth value, 2 to the power of 40, does not fit into 32 bits and would lose its
    // content in an integer field.
    EXPECT_EQ(table.Values()[0], (TInternalRecord{TString(u"Zürich"), true, int32_t{-7}, int64_t{1} << 40, 2.5}));
    EXPECT_EQ(table.Values()[1], (TInternalRecord{TString(), false, int32_t{3}, int64_t{-2}, 0.25}));
    // Sums are doubles over the numeric kinds: -7 + 3 gives -4, and 2.5 + 0.25 gives 2.75. String,
    // boolean and unknown fields add up to 0 instead of failing.
    EXPECT_EQ(table.FieldSum(u"count"), -4.0);
    EXPECT_EQ(table.FieldSum(u"Big"), static_cast<double>((int64_t{1} << 40) - 2));
    EXPECT_EQ(table.FieldSum(u"Amount"), 2.75);
    EXPECT_EQ(table.FieldSum(u"Name"), 0.0);
    EXPECT_EQ(table.FieldSum(u"Flag"), 0.0);
    EXPECT_EQ(table.FieldSum(u"Nothing"), 0.0);
}

void ExpectInvalid(TInternalCommand& internal, THttpCommandStream& stream, const TStringList& output) {
    // The whole output is compared, so nothing of a partly read answer may remain beside the
    // error.
    EXPECT_FALSE(internal.ReadStream(stream));
    EXPECT_EQ(internal.Output().Lines(), output);
    // Only whole records are kept, each with a value per field.
    for (const TInternalRecord& record : internal.Table().Values())
        EXPECT_EQ(record.size(), static_cast<size_t>(internal.Table().FieldCount()));
}

TEST(InternalCommandStream, StreamCutAfterAnyWriteIsAnError) {
    const auto steps = AllKindsSteps();
    // The loop runs from an empty stream up to all writes but the last. That last cut has every
    // part complete and lacks just the end mark, and must still fail.
    for (size_t cut = 0; cut < steps.size(); ++cut) {
        SCOPED_TRACE(cut);
        THttpCommandStream stream;
        for (size_t i = 0; i < cut; ++i) steps[i](stream);
        TInternalCommand internal(THttpCommandCategory::ccInternal);
        EXPECT_FALSE(internal.ReadStream(stream));
        // Stops the test before the first line of an empty output is read. The second line is not
        // compared, because the part it names depends on where the cut falls.
        ASSERT_FALSE(internal.Output().Empty());
        EXPECT_EQ(internal.Output()[0], u"Error: Invalid result stream.");
    }
}

TEST(InternalCommandStream, MalformedStreamsAreErrors) {
    using S = THttpCommandStream;
    // A second line "Part=..." follows when the fault lies inside a part whose name was read.
    // Faults between parts, such as a bad part name or a missing end mark, give this line alone.
    const TString error = u"Error: Invalid result stream.";
    const struct {
        const char* What;
        std::function<void(S&)> Write;
        TStringList Output;
    } cases[] = {
        {"empty", [](S&) {}, {error}},
        {"part name cut inside its length", [](S& s) { s.WriteBoolean(true); }, {error}},
        {"part name longer than the stream",
         [](S& s) {
             // The integer is taken as the length of the part name: 1000 characters are announced
             // and a single boolean follows.
             s.WriteInteger(1000);
             s.WriteBoolean(true);
         },
         {error}},
        {"negative string length", [](S& s) { s.WriteInteger(-5); }, {error}},
        {"unknown part, then nothing", [](S& s) { s.WriteString(u"Extra"); }, {error}},
        {"negative field count",
         [](S& s) {
             s.WriteFields(-1);
             s.AddEnd();
         },
         {error, u"Part=Fields"}},
        {"field count beyond the stream",
         [](S& s) {
             // A count this large must be refused against what the stream still holds. Making room
             // for the claimed number of fields first would ask for about two billion entries.
             s.WriteFields(INT_MAX);
             s.WriteField(u"A", TFieldKind::fkString);
             s.AddEnd();
         },
         {error, u"Part=Fields"}},
        {"record count beyond the records written",
         [](S& s) {
             s.WriteFields(1);
             s.WriteField(u"A", TFieldKind::fkInteger);
             s.InitRecords();
             s.WriteInteger(1);
             // One integer was written, but a hundred are claimed.
             s.WriteRecords(100);
             s.AddEnd();
         },
         {error, u"Part=Records"}},
        {"records without fields claim more than the stream holds",
         [](S& s) {
             // Without fields a record takes up no bytes, so reading would never run out of data.
             // The count itself has to be compared with the stream, or the reader would add
             // records up to INT_MAX.
             s.InitRecords();
             s.WriteRecords(INT_MAX);
             s.AddEnd();
         },
         {error, u"Part=Records"}},
        {"integer value cut in the middle",
         [](S& s) {
             s.WriteFields(1);
             s.WriteField(u"A", TFieldKind::fkInteger);
             s.InitRecords();
             s.WriteRecords(1);
             // Two booleans are shorter than one integer. The end mark is left out on purpose, as
             // its bytes would otherwise complete the value.
             s.WriteBoolean(true);
             s.WriteBoolean(true);
         },
         {error, u"Part=Records"}},
        {"string value longer than the stream",
         [](S& s) {
             s.WriteFields(1);
             s.WriteField(u"A", TFieldKind::fkString);
             s.InitRecords();
             s.WriteRecords(1);
             // Read as the length of the string value: 64 characters are announced and just the
             // end mark follows.
             s.WriteInteger(64);
             s.AddEnd();
         },
         {error, u"Part=Records"}},
        {"line count beyond the stream",
         [](S& s) {
             // The part is written piece by piece, name, line count and line, because AddPart
             // takes the count from the lines it is given and could not state a wrong one.
             s.WriteString(u"Output");
             s.WriteInteger(3);
             s.WriteString(u"OK");
             s.AddEnd();
         },
         {error, u"Part=Output"}},
        {"no end mark after a whole answer",
         [](S& s) {
             // Both parts are whole, yet the answer is refused: the end mark is what tells a
             // complete stream from one that was cut.
             s.AddPart(u"Output", Lines({u"OK"}));
             s.AddPart(u"Statistic", Lines({}));
         },
         {error}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        THttpCommandStream stream;
        c.Write(stream);
        TInternalCommand internal(THttpCommandCategory::ccInternal);
        ExpectInvalid(internal, stream, c.Output);
    }
}

TEST(InternalCommandStream, UnknownPartsAndTrailingBytesAreSkipped) {
    THttpCommandStream stream;
    // A bare name without content. The reader passes over the name and takes what follows as the
    // next part, so Output is still found.
    stream.WriteString(u"Comment");
    stream.AddPart(u"Output", Lines({u"OK"}));
    stream.AddEnd();
    // Lies behind the end mark, where reading has already stopped.
    stream.WriteInteger(12345);
    TInternalCommand internal(THttpCommandCategory::ccInternal);
    EXPECT_TRUE(internal.ReadStream(stream));
    EXPECT_EQ(internal.Output().Lines(), TStringList{u"OK"});
}

TEST(InternalCommandStream, SecondFieldsPartStartsANewFieldList) {
    THttpCommandStream stream;
    stream.WriteFields(1);
    stream.WriteField(u"A", TFieldKind::fkString);
    stream.InitRecords();
    // This record belongs to the first field list and must disappear with it; kept, it would have
    // one value in a table of two fields.
    stream.WriteString(u"first");
    stream.WriteRecords(1);
    stream.WriteFields(2);
    stream.WriteField(u"B", TFieldKind::fkInteger);
    stream.WriteField(u"C", TFieldKind::fkBoolean);
    stream.InitRecords();
    stream.WriteInteger(7);
    stream.WriteBoolean(true);
    stream.WriteInteger(8);
    stream.WriteBoolean(false);
    stream.WriteRecords(2);
    stream.AddPart(u"Output", Lines({u"OK"}));
    stream.AddEnd();

    TInternalCommand internal(THttpCommandCategory::ccInternal);
    ASSERT_TRUE(internal.ReadStream(stream));
    // B and C take the positions 0 and 1 anew instead of being added behind A, and the sum of B, 7
    // + 8 = 15, covers the new records alone.
    const TInternalCommandTable& table = internal.Table();
    ASSERT_EQ(table.FieldCount(), 2);
    EXPECT_EQ(table.FindFieldIndex(u"A"), -1);
    EXPECT_EQ(table.FindFieldIndex(u"B"), 0);
    EXPECT_EQ(table.FindFieldIndex(u"c"), 1);
    ASSERT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.Values()[0], (TInternalRecord{int32_t{7}, true}));
    EXPECT_EQ(table.Values()[1], (TInternalRecord{int32_t{8}, false}));
    EXPECT_EQ(table.FieldSum(u"B"), 15.0);
}

TEST(InternalCommandStream, FieldOfUnknownKindReadsNothing) {
    THttpCommandStream stream;
    stream.WriteFields(2);
    // Name and kind are written as two plain strings, since WriteField takes a known kind and
    // could not produce this field.
    stream.WriteString(u"Odd");
    stream.WriteString(u"string");  // kinds match with case
    stream.WriteField(u"N", TFieldKind::fkInteger);
    stream.InitRecords();
    stream.WriteInteger(5);
    stream.WriteRecords(1);
    stream.AddEnd();
    TInternalCommand internal(THttpCommandCategory::ccInternal);
    ASSERT_TRUE(internal.ReadStream(stream));
    EXPECT_EQ(internal.Table().Fields()[0].FieldType, FT::ftNone);
    // The unknown field consumes no bytes, so the 5 goes to N. Its place in the record is filled
    // with Null, which keeps each value at the position of its field.
    EXPECT_EQ(internal.Table().Values()[0], (TInternalRecord{std::monostate(), int32_t{5}}));
}

// ---- Nesting --------------------------------------------------------------------------------

int gRecurseRuns = 0;

// An internal command that can also reach the command "Recurse", which is not in the registry.
class TRecursiveInternalCommand : public TInternalCommand {
public:
    using TInternalCommand::TInternalCommand;

protected:
    // The point where a call is turned into a running command. Overriding it lets the rest of Run,
    // with its depth check, be tested on a command the registry does not know.
    bool ExecuteCommand(const THttpCommandStrings& lines, std::unique_ptr<TDataCommand>& command) override;
};

// Runs itself through an internal call and answers what that call answered.
void RunRecurse(TDataCommand& command) {
    // Counted before the inner call, so a level that starts is counted even if the call it makes
    // is refused.
    ++gRecurseRuns;
    TRecursiveInternalCommand inner(THttpCommandCategory::ccInternal);
    // The running command becomes the caller of the next level, so the uid is passed down from
    // level to level.
    inner.SetDataCommand(&command);
    inner.Input().Add(u"Recurse");
    inner.Run();
    // The result of Run is not looked at; the lines tell it. Copying them at each level carries
    // the error of the deepest call unchanged up to the first.
    for (const TString& line : inner.Output().Lines()) command.Output().Add(line);
}

// Needs a uid, so each level goes through the session check again, and takes no database lock, so
// the nested levels do not ask for one while the outer ones are still running. Run leads back to
// RunRecurse, which closes the circle.
const TCommandDeclaration kRecurse{
    .Name = u"Recurse",
    .Group = u"",
    .Id = u"0B6E1D5A-8C3F-4F21-9A47-2E5D7C9B1F08",
    .Lock = TDatabaseLock::dlNone,
    .Kind = THttpCommandKind::ckRead,
    .Needed = {THttpCommandNeeded::cnUid},
    .Parameters = {},
    .Fields = {},
    .Run = RunRecurse,
};

bool TRecursiveInternalCommand::ExecuteCommand(const THttpCommandStrings& lines,
                                               std::unique_ptr<TDataCommand>& command) {
    // Other commands take the normal way, so the same object can run Test once the recursion is
    // over.
    if (lines.Empty() || lines[0] != u"Recurse") return TInternalCommand::ExecuteCommand(lines, command);
    command = std::make_unique<TDeclaredCommand>(DataCommand()->Context(), kRecurse);
    // Endpoint, category and input must be set before Execute, which works with them.
    command->SetEndpoint(THttpCommandEndpoint::ceRpc);
    ApplyCommandCategory(*command, Category());
    command->Input() = lines;
    command->Execute();
    // True says that a command ran, not that it succeeded; an error stands in the output of the
    // command handed back.
    return true;
}

TEST(InternalCommand, CommandRunningItselfStopsAtTheNestingLimit) {
    TSession session;
    // The counter is global and would go on from its old value if the test were repeated in the
    // same process.
    gRecurseRuns = 0;
    TRecursiveInternalCommand internal(THttpCommandCategory::ccInternal);
    internal.SetDataCommand(&session.Caller);
    internal.Input().Add(u"Recurse");

    EXPECT_FALSE(internal.Run());
    // The call from the test is depth 1 and starts run 1, whose inner call is depth 2, and so on.
    // Run 32 makes the call at depth 33, which is refused, so 32 runs are counted.
    EXPECT_EQ(gRecurseRuns, TInternalCallDepth::kMaxDepth);
    EXPECT_EQ(internal.Output().Lines(), (TStringList{u"Error: Internal commands nested too deeply.", u"Limit=32"}));
    // Each level has given its depth back, the refused one included. A level left behind would
    // lower the limit for later calls.
    EXPECT_EQ(TInternalCallDepth::Current(), 0);

    // The depth is back to zero: the next call runs.
    internal.Input().Assign({u"Test", u"Do=1"});
    EXPECT_TRUE(internal.Run());
}

// ---- The table on its own -------------------------------------------------------------------

TEST(InternalCommandTable, FieldsByNameIgnoringCase) {
    TInternalCommandTable table;
    EXPECT_EQ(table.RecordIndex(), -1);
    EXPECT_EQ(table.FindFieldIndex(u"A"), -1);
    // For a name that is not there the sorted search answers the place where it would be inserted,
    // 0 in an empty table, whereas FindFieldIndex answers -1.
    EXPECT_EQ(table.FindSortedFieldIndex(u"A"), 0);

    EXPECT_EQ(table.AddField({0, u"Caption3", FT::ftString}), 0);
    EXPECT_EQ(table.AddField({1, u"Lines", FT::ftInteger}), 1);
    // A repeated name is allowed and becomes a column of its own, but a search by name keeps
    // finding the first one, at 0. The second can be reached by its index alone.
    EXPECT_EQ(table.AddField({2, u"caption3", FT::ftDouble}), 2);  // the name again
    EXPECT_EQ(table.AddField({3, u"Amount", FT::ftDouble}), 3);
    EXPECT_EQ(table.FieldCount(), 4);

    EXPECT_EQ(table.FindFieldIndex(u"CAPTION3"), 0);
    EXPECT_EQ(table.FindFieldIndex(u"lines"), 1);
    EXPECT_EQ(table.FindFieldIndex(u"amount"), 3);
    // 42 is a marker: the search that fails must leave the variable as it was.
    int32_t index = 42;
    EXPECT_FALSE(table.FindFieldIndex(u"Caption", index));
    EXPECT_EQ(index, 42);
    EXPECT_TRUE(table.FindFieldIndex(u"Lines", index));
    EXPECT_EQ(index, 1);

    // Sorted: Amount, Caption3, Lines.
    int32_t sorted = -1;
    EXPECT_TRUE(table.FindSortedFieldIndex(u"lines", sorted));
    EXPECT_EQ(sorted, 2);
    // Unlike the plain search, this one sets the variable even when it fails: B belongs between
    // Amount and Caption3, at 1.
    EXPECT_FALSE(table.FindSortedFieldIndex(u"B", sorted));
    EXPECT_EQ(sorted, 1);
    EXPECT_EQ(table.FindSortedFieldIndex(u"Zeta"), 3);
    EXPECT_EQ(table.FindSortedFieldIndex(u"A"), 0);
}

TEST(InternalCommandTable, ValuesOutsideTheTableAreNull) {
    TInternalCommandTable table;
    table.AddField({0, u"Lines", FT::ftInteger});
    table.AddField({1, u"Name", FT::ftString});
    EXPECT_EQ(table.FieldValue(u"Lines"), kNull);  // no current record
    EXPECT_EQ(table.AddRecord({int32_t{4}, TString(u"a")}), 0);
    EXPECT_EQ(table.AddRecord({int32_t{6}, TString(u"b")}), 1);
    // Adding a record makes it the current one, so FieldValue reads the 6 and not the 4.
    EXPECT_EQ(table.RecordIndex(), 1);
    EXPECT_EQ(table.FieldValue(u"lines"), TInternalValue(int32_t{6}));
    EXPECT_EQ(table.FieldValue(u"Other"), kNull);
    EXPECT_EQ(table.FieldSum(u"Lines"), 10.0);

    // One step outside on each side: record -1 and 2, field -1 and 2, for a table of two by two.
    const std::pair<int32_t, int32_t> outside[] = {{-1, 0}, {2, 0}, {0, -1}, {0, 2}};
    for (const auto& [record, field] : outside) EXPECT_EQ(table.GetValue(record, field), kNull);

    table.SetRecordIndex(0);
    EXPECT_EQ(table.FieldValue(u"Name"), TInternalValue(TString(u"a")));
    // Any index is accepted without an error; the missing record shows when a value is read, as
    // Null.
    table.SetRecordIndex(5);
    EXPECT_EQ(table.FieldValue(u"Name"), kNull);

    // Starts with a value so that the failed call has something to empty: the caller must not go
    // on with the old content.
    TInternalRecord record{int32_t{9}};
    EXPECT_FALSE(table.RecordValue(2, record));
    EXPECT_TRUE(record.empty());
    EXPECT_TRUE(table.RecordValue(1, record));
    EXPECT_EQ(record, (TInternalRecord{int32_t{6}, TString(u"b")}));

    // Replaced records keep the fields and the current record; a short record reads Null.
    table.AssignValues({{int32_t{1}}});
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldCount(), 2);
    // The index 5 set above survives, although there is one record now. Whoever replaces the
    // records has to set the current one again.
    EXPECT_EQ(table.RecordIndex(), 5);
    EXPECT_EQ(table.GetValue(0, 0), TInternalValue(int32_t{1}));
    EXPECT_EQ(table.GetValue(0, 1), kNull);
    EXPECT_EQ(table.FieldSum(u"Lines"), 1.0);

    // Unlike AssignValues, this also drops the fields, their names for the search and the current
    // record.
    table.Clear();
    EXPECT_EQ(table.FieldCount(), 0);
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(table.RecordIndex(), -1);
    EXPECT_EQ(table.FindFieldIndex(u"Lines"), -1);
}

TEST(InternalCommandTable, FieldTypeNames) {
    // The pairs fix the number of each type as well as its name, so reordering the enumeration
    // fails here. 6 and -1 lie outside on either side and read as None.
    const std::pair<int, const char16_t*> names[] = {{0, u"None"},    {1, u"Boolean"}, {2, u"Double"}, {3, u"Int64"},
                                                     {4, u"Integer"}, {5, u"String"},  {6, u"None"},   {-1, u"None"}};
    for (const auto& [value, name] : names) EXPECT_EQ(FieldTypeName(static_cast<TInternalFieldType>(value)), name);
}

}  // namespace
}  // namespace molvex
