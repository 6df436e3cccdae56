#include "api/registry/InternalStoredCommandRunner.h"

#include <memory>

#include "api/registry/InternalCallDepth.h"
#include "api/registry/UtilRpcRequest.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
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
    THttpCommandStrings input;
    input.Reserve(lines.size());
    for (const TString& line : lines) input.Add(line);
    // The caller's own session is the common case and needs no lookup.
    const TString uid = StrTrim(input.ValueByName(u"Uid"));
    if (uid != StrTrim(caller.Uid())) {
        const std::shared_ptr<TCommandDatabase> database = SessionDatabase(uid);
        if (database && database != caller.Database()) {
            output.Error(u"Other database not allowed.");
            output.Value(u"Database", database->DatabaseName());
            return false;
        }
    }
    std::unique_ptr<TDataCommand> command;
    if (!ExecuteRpcCommand(caller.Context(), nullptr, input, TString(), TJsonVariant(TString()),
                           THttpCommandCategory::ccRunCommandLocked, command) ||
        !command)
        return false;
    const bool ok = command->Success();
    output = std::move(command->Output());
    return ok;
}

}  // namespace molvex
