#include "api/scripts/ScripterRunner.h"

#include <memory>

#include "api/scripts/Scripter.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "foundation/Clock.h"
#include "model/scripts/RunScripterList.h"

namespace molvex {

namespace {

// The place a run of a request of its own takes among the runs of its user, its database and the
// server, from Take until it ends.
class TRunSlot {
public:
    TRunSlot(TRunScripterList& registry, TString user) : FRegistry(registry), FUser(std::move(user)) {}
    ~TRunSlot() {
        if (FServerTaken) CommandHost().ReleaseScriptRun();
        if (FStarted) FRegistry.EndRun(FUser);
    }
    TRunSlot(const TRunSlot&) = delete;
    TRunSlot& operator=(const TRunSlot&) = delete;

    // False with "Too many running scripts." and the Limit reached.
    bool Take(THttpCommandStrings& output) {
        const TServerFacts facts = CommandHost().ServerFacts();
        FStarted = FRegistry.StartRun(FUser, facts.ScriptMaxRunsPerUser, facts.ScriptMaxRunsPerDatabase, output);
        if (!FStarted) return false;
        FServerTaken = CommandHost().TakeScriptRun(facts.ScriptMaxRuns);
        if (FServerTaken) return true;
        output.Error(u"Too many running scripts.");
        output.Value(u"Limit", facts.ScriptMaxRuns);
        return false;
    }

private:
    TRunScripterList& FRegistry;
    TString FUser;
    bool FStarted = false;
    bool FServerTaken = false;
};

}  // namespace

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
    // A run inside another runs on that run's thread; only a run of a request of its own takes
    // one, and is counted for its user, its database and the server.
    TRunSlot slot(registry, command.User() ? command.User()->UserName() : TString());
    if (!TScripter::InsideRun() && !slot.Take(command.Output())) return;
    RunScripter(command, source, customId, input, [&registry](TScriptRun& run, bool registered) {
        if (registered)
            registry.InsertScripter(run);
        else
            registry.DeleteScripter(run);
    });
}

}  // namespace molvex
