#include "api/registry/InternalStoredCommandRunner.h"

#include "api/registry/CommandRegistry.h"
#include "api/registry/InternalCallDepth.h"
#include "api/registry/UtilRequestLines.h"
#include "api/registry/UtilRpcRequest.h"

namespace molvex {

TDataCommand* TInternalStoredCommandRunner::CommandOf(THttpServerContext* context, const TString& name) {
    const auto found = FCommands.find(name);
    if (found != FCommands.end()) return found->second.get();
    std::unique_ptr<TDataCommand> command;
    // Only a declared command is kept: the answers to other names read their lines as they go.
    if (!IsCommentLine(name) && FindCommandDeclaration(name))
        command = CreateDataCommand(context, name, THttpCommandEndpoint::ceRpc);
    return FCommands.emplace(name, std::move(command)).first->second.get();
}

bool TInternalStoredCommandRunner::RunStoredCall(TDataCommand& caller, const TStringList& lines,
                                                 THttpCommandStrings& output) {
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
    FInput.Assign(lines);
    TDataCommand* command = CommandOf(caller.Context(), FInput[0]);
    std::unique_ptr<TDataCommand> made;
    if (command) {
        command->Renew();
    } else {
        made = CreateDataCommand(caller.Context(), FInput[0], THttpCommandEndpoint::ceRpc);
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
