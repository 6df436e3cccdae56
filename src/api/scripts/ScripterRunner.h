#pragma once

#include <functional>

#include "model/scripts/ScriptRunner.h"

namespace molvex {

// Compiles and runs scripts for the model's "Check Script" and "Run Script": one TScripter per
// call, set up afresh, freed when the call ends.
class TScripterRunner : public TScriptRunner {
public:
    bool CompileScript(TDataCommand& command, TScriptLanguage language, const TStringList& text) override;
    void RunScript(TDataCommand& command, const TScriptRunSource& source, const TString& customId,
                   const TScriptInput& input, TRunScripterList& registry) override;

    // The run itself, with the registration as two calls: registered before it executes,
    // unregistered after it ended, also when it ends by an exception.
    using TRegistration = std::function<void(TScriptRun& run, bool registered)>;
    static void RunScripter(TDataCommand& command, const TScriptRunSource& source, const TString& customId,
                            const TScriptInput& input, const TRegistration& registration);
};

}  // namespace molvex
