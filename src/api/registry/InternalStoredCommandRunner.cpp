#include "api/registry/InternalStoredCommandRunner.h"

#include "api/registry/CommandRegistry.h"
#include "api/registry/InternalCallDepth.h"
#include "api/registry/UtilRequestLines.h"
#include "api/registry/UtilRpcRequest.h"
#include "command/CommandHost.h"

namespace molvex {

struct TStoredCommandRun {
    enum class TEnd { seNone, seStopped, seTooMany };
    int64_t Calls = 0;
    int64_t MaxCalls = 0;
    TEnd End = TEnd::seNone;
};

namespace {

// The run of this thread's outermost replay; its nested replays run on the same thread.
thread_local TStoredCommandRun* tRun = nullptr;

TStoredCommandRun& OpenRun(std::unique_ptr<TStoredCommandRun>& own) {
    if (tRun) return *tRun;
    own = std::make_unique<TStoredCommandRun>();
    own->MaxCalls = CommandHost().ServerFacts().DataServiceMaxInternalCommands;
    tRun = own.get();
    return *own;
}

}  // namespace

TInternalStoredCommandRunner::TInternalStoredCommandRunner(TDataCommand& caller)
    : FCaller(caller), FRun(OpenRun(FOwnRun)) {}

TInternalStoredCommandRunner::~TInternalStoredCommandRunner() {
    if (FOwnRun) tRun = nullptr;
}

bool TInternalStoredCommandRunner::RunEnded() const { return FRun.End != TStoredCommandRun::TEnd::seNone; }

bool TInternalStoredCommandRunner::CountCall(THttpCommandStrings& output) {
    using TEnd = TStoredCommandRun::TEnd;
    if (FRun.End == TEnd::seNone) {
        // Between two calls is where a replay may end: a call that ran is whole, and the calls of a
        // replay make no unit that a stop could leave half written.
        const std::shared_ptr<TCommandDatabase>& database = FCaller.Database();
        if (database && database->CommandLock().StopRequested()) {
            FRun.End = TEnd::seStopped;
        } else if (FRun.Calls < FRun.MaxCalls) {
            ++FRun.Calls;
            return true;
        } else {
            FRun.End = TEnd::seTooMany;
        }
    }
    if (FRun.End == TEnd::seStopped) {
        output.Error(u"Database stopped.");
    } else {
        output.Error(u"Too many internal commands.");
        output.Value(u"Commands", FRun.Calls);
    }
    return false;
}

TDataCommand* TInternalStoredCommandRunner::CommandOf(THttpServerContext* context, const TString& name) {
    const auto found = FCommands.find(name);
    if (found != FCommands.end()) return found->second.get();
    std::unique_ptr<TDataCommand> command;
    // Only a declared command is kept: the answers to other names read their lines as they go.
    if (!IsCommentLine(name) && FindCommandDeclaration(name))
        command = CreateDataCommand(context, name, THttpCommandEndpoint::ceRpc);
    return FCommands.emplace(name, std::move(command)).first->second.get();
}

bool TInternalStoredCommandRunner::RunStoredCall(const TStringList& lines, THttpCommandStrings& output) {
    output.Clear();
    if (lines.empty()) {
        output.Error(u"No commands.");
        return false;
    }
    TInternalCallDepth depth;
    if (!depth.Allowed()) {
        TInternalCallDepth::WriteError(output);
        return false;
    }
    if (!CountCall(output)) return false;
    FInput.Assign(lines);
    TDataCommand* command = CommandOf(FCaller.Context(), FInput[0]);
    std::unique_ptr<TDataCommand> made;
    if (command) {
        command->Renew();
    } else {
        made = CreateDataCommand(FCaller.Context(), FInput[0], THttpCommandEndpoint::ceRpc);
        command = made.get();
    }
    ExecuteRpcCommandObject(*command, nullptr, FInput, TString(), TJsonVariant(TString()),
                            THttpCommandCategory::ccRunCommandLocked);
    const bool ok = command->Success();
    output = std::move(command->Output());
    // A kept command holds no session between calls: what a call disconnected or unloaded goes.
    command->ClearSession();
    return ok;
}

}  // namespace molvex
