#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "api/scripts/ScriptCommand.h"
#include "api/scripts/ScriptStrings.h"
#include "foundation/TypeString.h"
#include "model/scripts/ScriptRunner.h"
#include "script/ScriptEngine.h"

namespace molvex {

class TDataCommand;
struct TServerFacts;

// The output table of one run: number fields, then text fields, and records holding one value
// per field. A name is looked up among the number fields first (trimmed, ignoring case), so a
// name that is both means the number field. Records count against the run's memory budget.
class TScriptOutput {
public:
    explicit TScriptOutput(std::shared_ptr<TScriptBudget> budget = nullptr) : FBudget(std::move(budget)) {}
    ~TScriptOutput() { Clear(); }
    TScriptOutput(const TScriptOutput&) = delete;
    TScriptOutput& operator=(const TScriptOutput&) = delete;

    // The field names, with no records.
    void SetFields(TStringList doubles, TStringList strings);
    const TStringList& Doubles() const { return FDoubles; }
    const TStringList& Strings() const { return FStrings; }
    int32_t DoublesCount() const { return static_cast<int32_t>(FDoubles.size()); }
    int32_t StringsCount() const { return static_cast<int32_t>(FStrings.size()); }
    int32_t FieldsCount() const { return DoublesCount() + StringsCount(); }
    int32_t RecordsCount() const { return static_cast<int32_t>(FValues.size()); }
    // -1 when there is no record.
    int32_t RecordIndex() const { return FRecordIndex; }
    // An index outside the records is ignored.
    void SetRecordIndex(int32_t index);

    // A record with 0 in the number fields and "" in the text fields, made the current one.
    int32_t AddRecord();
    // No fields, no records, no current record.
    void Clear();
    // Null outside the records or for an unknown name.
    TScriptValue GetOutput(TStringView field, int32_t record) const;
    // A number field takes the value as a number (0 when it does not convert), a text field as a
    // text ("" when it does not convert). False outside the records or for an unknown name.
    bool SetOutput(TStringView field, int32_t record, const TScriptValue& value);
    // The answer: the fields, the records, Records=<count> and "OK".
    void Output(TDataCommand& command) const;

private:
    // The field's position in a record; -1 when no field has the name.
    int32_t FieldIndex(TStringView field) const;
    void Charge(size_t bytes);

    std::shared_ptr<TScriptBudget> FBudget;
    size_t FBytes = 0;
    TStringList FDoubles;
    TStringList FStrings;
    std::vector<std::vector<TScriptValue>> FValues;
    int32_t FRecordIndex = -1;
};

// One run of a script: its engine, with the library, the objects Command1 to Command20 and
// Strings1 to Strings20, the input and output tables, and what the registry of running scripts
// lists. Check Script uses it to compile alone. The natives of the library reach it as the
// engine's host. An object is made when the script first names it: most runs use few of them.
class TScripter : public TScriptRun {
public:
    static constexpr int kObjects = 20;

    // The engine set-up. A run made while another runs on this thread (a script that runs a
    // script) belongs to that run: it shares its limits and ends at its halt. Any other takes its
    // limits from the server's settings and is halted when its client goes away.
    TScripter();
    ~TScripter() override;
    // Whether a run executes on this thread, so that a run made now belongs to it.
    static bool InsideRun();
    TScripter(const TScripter&) = delete;
    TScripter& operator=(const TScripter&) = delete;

    // Prepares the run: its constants, the command the internal commands run for, the input
    // (not owned; nullptr for none) and the output fields.
    void Init(TDataCommand& command, TString script, double started, TScriptLanguage language, TString customId,
              const TScriptInput* input, TStringList doubleOutputs, TStringList stringOutputs);
    void SetSource(TStringList lines) { FSource = std::make_shared<const TStringList>(std::move(lines)); }
    // A script's text as the run source holds it, shared rather than copied.
    void SetSource(std::shared_ptr<const TStringList> lines) { FSource = std::move(lines); }
    const TStringList& Source() const { return *FSource; }

    // False with the "Script error." block in the command's output.
    bool CompileScript(TDataCommand& command);
    // True when the script finished or was halted; false with the error block.
    bool RunScript(TDataCommand& command);
    // The error block of the last failure.
    void WriteError(TDataCommand& command) const;

    // TScriptRun
    const TString& RunId() const override { return FRunId; }
    const TString& Script() const override { return FScript; }
    const TString& Language() const override { return FLanguage; }
    const TString& User() const override { return FUser; }
    double Started() const override { return FStarted; }
    const TString& CustomId() const override { return FCustomId; }
    void Halt() override;
    bool Running() const override;
    bool Halted() const override;

    // What the natives reach.
    TScriptEngine& Engine() { return *FEngine; }
    const std::shared_ptr<TScriptBudget>& Budget() const { return FBudget; }
    TDataCommand* DataCommand() const { return FDataCommand; }
    const TScriptInput* Input() const { return FInput; }
    TScriptOutput& Output() { return FOutput; }
    TScriptCommand& Command(int index);
    TScriptStrings& Strings(int index);
    // The programs Shell and ShellWait may start: absolute paths, from the server's settings.
    const TStringList& Programs() const { return FPrograms; }
    // A process the run started; it ends with the run at the latest.
    void AddChild(pid_t pid);
    void RemoveChild(pid_t pid);
    // The error block's lines, for tests and the runner.
    const TString& Error() const { return FError; }
    const TString& ErrorRow() const { return FErrorRow; }
    const TString& ErrorColumn() const { return FErrorColumn; }

private:
    explicit TScripter(const TServerFacts& facts);
    void StoreError(const TScriptError& error);
    bool Compile();
    void EndChildren();
    static void* MakeObject(void* host, size_t index);

    std::shared_ptr<TScriptBudget> FBudget;
    // Made inside another run, whose budget it shares.
    bool FInside = false;
    TString FRunId;
    TString FScript;
    TString FLanguage = u"Pascal";
    TScriptSyntax FSyntax = TScriptSyntax::ssPascal;
    TString FUser;
    double FStarted = 0;
    TString FCustomId;
    TDataCommand* FDataCommand = nullptr;
    const TScriptInput* FInput = nullptr;
    std::shared_ptr<const TStringList> FSource = std::make_shared<const TStringList>();
    bool FCompiled = false;
    TString FError;
    TString FErrorRow;
    TString FErrorColumn;
    TStringList FPrograms;
    std::mutex FChildMutex;
    std::vector<pid_t> FChildren;
    // Declared before the engine, which may refer to them while it ends.
    TScriptOutput FOutput;
    std::array<std::unique_ptr<TScriptCommand>, kObjects> FCommands;
    std::array<std::unique_ptr<TScriptStrings>, kObjects> FStrings;
    std::unique_ptr<TScriptEngine> FEngine;
};

}  // namespace molvex
