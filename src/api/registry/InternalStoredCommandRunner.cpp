#include "api/registry/InternalStoredCommandRunner.h"

#include "api/registry/CommandRegistry.h"
#include "api/registry/InternalCallDepth.h"
#include "api/registry/UtilRequestLines.h"
#include "api/registry/UtilRpcRequest.h"
#include "command/CommandHost.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

// The database of the session a Uid names, when it has one. A call of a replay takes no lock: it
// would run unguarded in any database but its caller's.
std::shared_ptr<TCommandDatabase> SessionDatabase(const TString& uid) {
    TLock& lock = CommandHost().SessionLock();
    if (!lock.BeginRead()) return nullptr;
    std::shared_ptr<TCommandDatabase> database;
    if (const std::shared_ptr<TCommandSession> session = CommandHost().FindHashConnection(uid))
        database = session->FDatabase;
    lock.EndRead();
    return database;
}

}  // namespace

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
    // The caller's own session is the common case and needs no lookup.
    const int uidLine = FInput.IndexOfName(u"Uid");
    const TStringView uid = uidLine < 0 ? TStringView() : TStringView(FInput[static_cast<size_t>(uidLine)]);
    const TStringView uidValue = StrTrimView(uid.substr(uid.empty() ? 0 : uid.find(u'=') + 1));
    if (uidValue != StrTrimView(caller.Uid())) {
        const std::shared_ptr<TCommandDatabase> database = SessionDatabase(TString(uidValue));
        if (database && database != caller.Database()) {
            output.Error(u"Other database not allowed.");
            output.Value(u"Database", database->DatabaseName());
            return false;
        }
    }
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
