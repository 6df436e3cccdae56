#pragma once

#include <map>
#include <memory>
#include <variant>

#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;
class TRunScripterList;

enum class TScriptLanguage { laBasic, laPascal };

// A run's input values by name; the keys compare exactly, so case matters.
using TScriptInputValue = std::variant<double, TString>;
using TScriptInput = std::map<TString, TScriptInputValue>;

// What a run copies from its script as it starts, under the database's read lock, so that editing
// or deleting the script does not disturb the run. The text is never changed once set, only
// replaced, so the run shares it with the script instead of copying it under the lock.
struct TScriptRunSource {
    TString Script;  // the script's name
    TScriptLanguage Language = TScriptLanguage::laPascal;
    std::shared_ptr<const TStringList> Text = std::make_shared<const TStringList>();
    TStringList DoubleOutputs;
    TStringList StringOutputs;
};

// A run as the database's registry of running scripts sees it: listed, found by its id, halted.
// The registry refers to runs and never owns them.
class TScriptRun {
public:
    virtual ~TScriptRun() = default;
    // 32 upper-case hexadecimal digits, made when the run is created.
    virtual const TString& RunId() const = 0;
    virtual const TString& Script() const = 0;
    virtual const TString& Language() const = 0;  // "Basic" or "Pascal"
    virtual const TString& User() const = 0;
    virtual double Started() const = 0;  // local date-time
    virtual const TString& CustomId() const = 0;
    // From any thread: the run stops before its next statement and answers as if it had finished.
    virtual void Halt() = 0;
    virtual bool Running() const = 0;
    virtual bool Halted() const = 0;
};

// Compiles and runs scripts. The model keeps the scripts and reads the inputs; the API layer owns
// the engine, its library and the internal commands, so runs go through this interface and the
// model never reaches them.
class TScriptRunner {
public:
    virtual ~TScriptRunner() = default;
    // Check Script: compiles the text; false with the "Script error." block in the command's
    // output. An empty text compiles.
    virtual bool CompileScript(TDataCommand& command, TScriptLanguage language, const TStringList& text) = 0;
    // Run Script once the inputs are read: creates the run, registers it (registry.InsertScripter),
    // executes it on this thread without a database lock, answers with its output table or the
    // "Script error." block, unregisters it (registry.DeleteScripter) and frees it. A run of a
    // request of its own is refused first when its user, its database or the server has as many
    // running as it may (registry.StartRun).
    virtual void RunScript(TDataCommand& command, const TScriptRunSource& source, const TString& customId,
                           const TScriptInput& input, TRunScripterList& registry) = 0;
};

}  // namespace molvex
