#include "api/scripts/ScripterRunner.h"

#include <memory>

#include "api/scripts/Scripter.h"
#include "command/DataCommand.h"
#include "foundation/Clock.h"
#include "model/scripts/RunScripterList.h"

namespace molvex {

bool TScripterRunner::CompileScript(TDataCommand& command, TScriptLanguage language, const TStringList& text) {
    TScripter scripter;
    scripter.Init(command, TString(), Clock().Now(), language, TString(), nullptr, {}, {});
    scripter.SetSource(text);
    return scripter.CompileScript(command);
}

void TScripterRunner::RunScripter(TDataCommand& command, const TScriptRunSource& source, const TString& customId,
                                  const TScriptInput& input, const TRegistration& registration) {
    auto scripter = std::make_unique<TScripter>();
    scripter->Init(command, source.Script, Clock().Now(), source.Language, customId, &input, source.DoubleOutputs,
                   source.StringOutputs);
    scripter->SetSource(source.Text);
    registration(*scripter, true);
    struct TUnregister {
        const TRegistration& Registration;
        TScripter& Run;
        ~TUnregister() { Registration(Run, false); }
    } unregister{registration, *scripter};
    if (scripter->RunScript(command)) scripter->Output().Output(command);
}

void TScripterRunner::RunScript(TDataCommand& command, const TScriptRunSource& source, const TString& customId,
                                const TScriptInput& input, TRunScripterList& registry) {
    RunScripter(command, source, customId, input, [&registry](TScriptRun& run, bool registered) {
        if (registered)
            registry.InsertScripter(run);
        else
            registry.DeleteScripter(run);
    });
}

}  // namespace molvex
