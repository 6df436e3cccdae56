/*
 * Runs one script on behalf of a data command and collects the records it puts out. Init supplies
 * the command, globals, input and output fields and has to come before RunScript, which compiles
 * if needed, executes and writes any error to the command. The engine, the Command and Strings
 * objects and the output draw on one budget. A scripter created while another executes on the same
 * thread shares that one's budget, so time and memory limits cover the whole nest.
 */
#include "api/scripts/Scripter.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>

#include "api/scripts/ScripterLibrary.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "foundation/HttpServerContext.h"
#include "foundation/UtilString.h"
#include "script/UtilScriptLimit.h"

namespace molvex {

namespace {

// The value object alone; text it keeps elsewhere is not in this figure.
constexpr size_t kValueBytes = sizeof(TScriptValue);

// The budget of the run executing on this thread, for a run it starts in turn.
thread_local std::shared_ptr<TScriptBudget> tRunningBudget;

// Makes a budget the thread's current one for as long as the scope lives. Scopes nest like a
// stack, and the destructor puts the outer budget back after an exception too; after the outermost
// it is null again.
class TRunningBudgetScope {
public:
    explicit TRunningBudgetScope(const std::shared_ptr<TScriptBudget>& budget) : FOuter(tRunningBudget) {
        tRunningBudget = budget;
    }
    ~TRunningBudgetScope() { tRunningBudget = FOuter; }
    TRunningBudgetScope(const TRunningBudgetScope&) = delete;
    TRunningBudgetScope& operator=(const TRunningBudgetScope&) = delete;

private:
    std::shared_ptr<TScriptBudget> FOuter;
};

std::shared_ptr<TScriptBudget> NewBudget(const TServerFacts& facts) {
    // An inner run gets no time or memory of its own: the deadline is the outer run's, and the
    // limits in facts are not read.
    if (tRunningBudget) return tRunningBudget;
    // Time runs from the creation of the outermost scripter, not from the start of its execution;
    // the steady clock ignores changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(facts.ScriptMaxSeconds);
    // Widened before the multiplication: 64 megabytes give 67108864 bytes.
    return std::make_shared<TScriptBudget>(deadline, static_cast<size_t>(facts.ScriptMaxMegabytes) * 1048576u);
}

// The library's run objects by their place: which of Command1..20 (from 0) or, past kObjects,
// of Strings1..20 each is; -1 for another.
const std::vector<int>& RunObjectPlaces() {
    // Built once, at the first request, because it compares every library object with up to 2 *
    // kObjects names. With kObjects at 20, Command3 gets 2 and Strings1 gets 20.
    static const std::vector<int> places = [] {
        std::vector<int> all;
        for (const TScriptLibrary::TRunObject& object : ScripterLibrary()->RunObjects()) {
            int place = -1;
            for (int i = 0; i < TScripter::kObjects && place < 0; ++i) {
                if (StrSame(object.Name, u"Command" + IntToStr(i + 1))) place = i;
                if (StrSame(object.Name, u"Strings" + IntToStr(i + 1))) place = TScripter::kObjects + i;
            }
            // Stored for unmatched objects as well, so that the positions stay equal to the
            // library's own indexes.
            all.push_back(place);
        }
        return all;
    }();
    return places;
}

}  // namespace

// ---- TScriptOutput ----------------------------------------------------------------------------

void TScriptOutput::SetFields(TStringList doubles, TStringList strings) {
    // Has to precede the assignments, since it empties the field names along with the records.
    Clear();
    FDoubles = std::move(doubles);
    FStrings = std::move(strings);
}

void TScriptOutput::SetRecordIndex(int32_t index) {
    // An index out of range leaves the current record as it was.
    if (index >= 0 && index < RecordsCount()) FRecordIndex = index;
}

void TScriptOutput::Charge(size_t bytes) {
    if (FBudget && !FBudget->Charge(bytes)) throw TScriptLimit{TScriptStop::stMemory};
    FBytes += bytes;
}

int32_t TScriptOutput::AddRecord() {
    // Paid before the record is built; two doubles and one string cost three values and one
    // vector.
    Charge(kValueBytes * static_cast<size_t>(FieldsCount()) + sizeof(std::vector<TScriptValue>));
    std::vector<TScriptValue> record;
    record.reserve(static_cast<size_t>(FieldsCount()));
    // Doubles first, then strings: FieldIndex, SetOutput and Output all rely on this order.
    for (int32_t i = 0; i < DoublesCount(); ++i) record.emplace_back(0.0);
    for (int32_t i = 0; i < StringsCount(); ++i) record.emplace_back(TString());
    FValues.push_back(std::move(record));
    FRecordIndex = RecordsCount() - 1;
    return FRecordIndex;
}

void TScriptOutput::Clear() {
    FDoubles.clear();
    FStrings.clear();
    FValues.clear();
    // -1 stands for no current record.
    FRecordIndex = -1;
    if (FBudget) FBudget->Release(FBytes);
    FBytes = 0;
}

// Strings are numbered after the doubles: with doubles A, B and string C, C is 2. A name present
// in both lists finds the double.
int32_t TScriptOutput::FieldIndex(TStringView field) const {
    for (size_t i = 0; i < FDoubles.size(); ++i)
        if (StrSame(FDoubles[i], field)) return static_cast<int32_t>(i);
    for (size_t i = 0; i < FStrings.size(); ++i)
        if (StrSame(FStrings[i], field)) return DoublesCount() + static_cast<int32_t>(i);
    return -1;
}

TScriptValue TScriptOutput::GetOutput(TStringView field, int32_t record) const {
    if (record < 0 || record >= RecordsCount()) return TScriptValue::Null();
    const int32_t index = FieldIndex(field);
    const std::vector<TScriptValue>& values = FValues[record];
    // Tested against the record's own length, which can be smaller than the number of fields.
    if (index < 0 || index >= static_cast<int32_t>(values.size())) return TScriptValue::Null();
    return values[index];
}

bool TScriptOutput::SetOutput(TStringView field, int32_t record, const TScriptValue& value) {
    if (record < 0 || record >= RecordsCount()) return false;
    const int32_t index = FieldIndex(field);
    std::vector<TScriptValue>& values = FValues[record];
    if (index < 0 || index >= static_cast<int32_t>(values.size())) return false;
    // The column decides the kind, not the value given, so a record keeps the kinds Output
    // announces for its fields.
    if (index < DoublesCount()) {
        values[index] = TScriptValue(value.ToDoubleOrZero());
        return true;
    }
    // The text's own bytes are the engine's to count, as for every value a run makes.
    values[index] = TScriptValue(value.ToStringOrEmpty());
    return true;
}

// Field names go out doubles first, in the same order as the values of each record, so that every
// value meets its field.
void TScriptOutput::Output(TDataCommand& command) const {
    command.WriteFields(FieldsCount());
    for (const TString& name : FDoubles) command.WriteField(name, TFieldKind::fkDouble);
    for (const TString& name : FStrings) command.WriteField(name, TFieldKind::fkString);
    command.InitRecords();
    for (const std::vector<TScriptValue>& record : FValues) {
        // Records added after ClearOutput have no values; the fields they would fill are gone too.
        for (size_t i = 0; i < record.size(); ++i) {
            if (static_cast<int32_t>(i) < DoublesCount())
                command.WriteDouble(record[i].ToDoubleOrZero());
            else
                command.WriteString(record[i].ToStringOrEmpty());
        }
    }
    command.EndRecords(RecordsCount());
}

// ---- TScripter --------------------------------------------------------------------------------

TScripter::TScripter() : TScripter(CommandHost().ServerFacts()) {}

// FInside is fixed here, while the outer run is still executing; Init and the destructor use it to
// leave the outer run's abandoned check alone.
TScripter::TScripter(const TServerFacts& facts)
    : FBudget(NewBudget(facts)),
      FInside(InsideRun()),
      FRunId(NewGuidId()),
      FPrograms(facts.ScriptPrograms),
      FOutput(FBudget) {
    // The last argument comes back as the host of MakeObject, which casts it to TScripter again.
    FEngine = std::make_unique<TScriptEngine>(ScripterLibrary(), FBudget, this);
    FEngine->SetObjectMaker(&TScripter::MakeObject);
}

bool TScripter::InsideRun() { return tRunningBudget != nullptr; }

void* TScripter::MakeObject(void* host, size_t index) {
    const std::vector<int>& places = RunObjectPlaces();
    // Null for an index past the library's objects and for an object that is neither a Command nor
    // a Strings.
    if (index >= places.size() || places[index] < 0) return nullptr;
    auto& scripter = *static_cast<TScripter*>(host);
    const int place = places[index];
    if (place < kObjects) return &scripter.Command(place);
    // With kObjects at 20, place 22 is Strings(2), the script's Strings3.
    return &scripter.Strings(place - kObjects);
}

// Made at the first use, so a script pays only for the objects it touches. The index must lie
// below kObjects.
TScriptCommand& TScripter::Command(int index) {
    std::unique_ptr<TScriptCommand>& command = FCommands[static_cast<size_t>(index)];
    if (!command) {
        command = std::make_unique<TScriptCommand>(FBudget);
        // Still null before Init, which passes the command on to the objects made by then.
        command->SetDataCommand(FDataCommand);
    }
    return *command;
}

TScriptStrings& TScripter::Strings(int index) {
    std::unique_ptr<TScriptStrings>& strings = FStrings[static_cast<size_t>(index)];
    if (!strings) {
        strings = std::make_unique<TScriptStrings>(FBudget);
        // Asked from the run's own natives, on its thread.
        strings->SetStopCheck([this] { FEngine->CheckStop(); });
    }
    return *strings;
}

TScripter::~TScripter() {
    EndChildren();
    // Ended by hand while the Command and Strings objects still exist; those are destroyed only
    // after this body.
    FEngine.reset();
    // The question refers to this run's request.
    if (!FInside) FBudget->SetAbandonedCheck(nullptr);
}

void TScripter::Init(TDataCommand& command, TString script, double started, TScriptLanguage language, TString customId,
                     const TScriptInput* input, TStringList doubleOutputs, TStringList stringOutputs) {
    FScript = std::move(script);
    // Every language other than laBasic runs as Pascal.
    FSyntax = language == TScriptLanguage::laBasic ? TScriptSyntax::ssBasic : TScriptSyntax::ssPascal;
    FLanguage = language == TScriptLanguage::laBasic ? u"Basic" : u"Pascal";
    FStarted = started;
    FCustomId = std::move(customId);
    FDataCommand = &command;
    // A new script must not run on what was compiled for the previous one.
    FCompiled = false;

    // ClientUserAgent and ClientIp carry the hashes as decimal text, the same values as their Hash
    // twins.
    const TString userAgent = IntToStr(static_cast<int64_t>(command.ClientUserAgentHash()));
    const TString clientIp = IntToStr(static_cast<int64_t>(command.ClientIpHash()));
    FUser = command.User() ? command.User()->UserName() : TString();
    FEngine->SetGlobal(u"ClientUserAgent", TScriptValue(userAgent));
    FEngine->SetGlobal(u"ClientUserAgentHash", TScriptValue(userAgent));
    FEngine->SetGlobal(u"ClientIp", TScriptValue(clientIp));
    FEngine->SetGlobal(u"ClientIpHash", TScriptValue(clientIp));
    FEngine->SetGlobal(u"ServerHost", TScriptValue(command.ServerHost()));
    FEngine->SetGlobal(u"ServerPort", TScriptValue(static_cast<int32_t>(command.ServerPort())));
    FEngine->SetGlobal(u"User", TScriptValue(FUser));

    // Objects made before this call still point to the earlier command or to none.
    for (auto& internal : FCommands)
        if (internal) internal->SetDataCommand(&command);
    // A run nobody waits for any more is halted, with the runs inside it.
    if (THttpServerContext* context = command.Context(); context && !FInside)
        FBudget->SetAbandonedCheck([context] { return context->ClientGone(); });
    // Only the pointer is kept, so the input must outlive the run.
    FInput = input;
    FOutput.SetFields(std::move(doubleOutputs), std::move(stringOutputs));
}

// Kept as finished text for WriteError; row 3 becomes "Row: 3".
void TScripter::StoreError(const TScriptError& error) {
    FError = error.Message;
    FErrorRow = u"Row: " + IntToStr(error.Row);
    FErrorColumn = u"Column: " + IntToStr(error.Column);
}

void TScripter::WriteError(TDataCommand& command) const {
    THttpCommandStrings& output = command.Output();
    output.Error(u"Script error.");
    output.Add(u"");
    output.Add(FError);
    output.Add(u"");
    output.Add(FErrorRow);
    output.Add(FErrorColumn);
}

// Tells the client nothing; the error is only stored, and the caller decides whether to write it.
bool TScripter::Compile() {
    TScriptError error;
    if (!FEngine->Compile(FSyntax, *FSource, error)) {
        StoreError(error);
        return false;
    }
    FCompiled = true;
    return true;
}

bool TScripter::CompileScript(TDataCommand& command) {
    FCompiled = false;
    // An empty source succeeds without being compiled, and FCompiled stays false, so a later
    // RunScript still calls Compile.
    if (FSource->empty()) return true;
    if (Compile()) return true;
    WriteError(command);
    return false;
}

bool TScripter::RunScript(TDataCommand& command) {
    if (!FCompiled && !Compile()) {
        // Halted while it compiled: a halted run answers as far as it came, here with nothing.
        if (FEngine->Halted()) return true;
        WriteError(command);
        return false;
    }
    // Set only around the execution: scripters created from here on in this thread count as inner
    // runs and join this budget.
    TRunningBudgetScope scope(FBudget);
    TScriptError error;
    const bool done = FEngine->Execute(error);
    // Comes before the result is looked at, so child processes end after a success as well as
    // after a failure.
    EndChildren();
    if (done) return true;
    // An error without a message comes from a limit, so the engine's stop reason supplies the
    // text.
    if (error.Message.empty()) error.Message = ScriptLimitMessage(FEngine->Stop());
    StoreError(error);
    WriteError(command);
    return false;
}

void TScripter::Halt() { FEngine->Halt(); }

bool TScripter::Running() const { return FEngine->Running(); }

bool TScripter::Halted() const { return FEngine->Halted(); }

void TScripter::AddChild(pid_t pid) {
    std::lock_guard lock(FChildMutex);
    FChildren.push_back(pid);
}

// Needed once a child has been waited for: its number may then be given to another process, which
// EndChildren would kill.
void TScripter::RemoveChild(pid_t pid) {
    std::lock_guard lock(FChildMutex);
    std::erase(FChildren, pid);
}

void TScripter::EndChildren() {
    std::vector<pid_t> children;
    {
        std::lock_guard lock(FChildMutex);
        // Takes the list under the lock but kills and waits without it, so AddChild and
        // RemoveChild are not held up. A second call, as from the destructor after a run, finds
        // nothing to do.
        children.swap(FChildren);
    }
    // Each child leads its own process group, so what it started ends with it.
    for (pid_t pid : children) {
        ::kill(-pid, SIGKILL);
        int status = 0;
        // Waiting clears the ended child from the process table. A signal only interrupts the
        // wait, so it is repeated; any other error ends it.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace molvex
