/*
 * Finds the command that a request names and writes what its declaration tells.
 * CreateDescribedCommand normalizes and resolves the name, and ShowDescribedCommand wraps a
 * caller's record writer in the answer's frame. WriteCommandDescription writes the values that
 * describe a command as a whole.
 */
#include "api/commands/Database/Command/UtilDatabaseCommand.h"

#include <algorithm>

#include "api/registry/CommandRegistry.h"
#include "foundation/UtilString.h"

namespace molvex {

void ShowDescribedCommand(TDataCommand& command, TStringView guard,
                          const std::function<int32_t(TDataCommand& described)>& write) {
    command.Guarded(guard, [&] {
        const std::unique_ptr<TDataCommand> described = CreateDescribedCommand(command);
        // The error is already in the output, so no fields part or record follows it.
        if (!described) return;
        command.WriteFieldsPart();
        command.InitRecords();
        // The argument is evaluated first, so the records are out before the count that ends them.
        command.EndRecords(write(*described));
    });
}

std::unique_ptr<TDataCommand> CreateDescribedCommand(TDataCommand& command) {
    TString name = StrUpperTrim(command.Text(u"Command"));
    // Inner spaces go too: SHOW DATABASE COMMANDS becomes SHOWDATABASECOMMANDS, and a name of
    // spaces alone ends up empty.
    name.erase(std::remove(name.begin(), name.end(), u' '), name.end());
    if (name.empty()) {
        command.Output().Error(u"Empty command.");
        return nullptr;
    }
    std::unique_ptr<TDataCommand> described = CreateDataCommand(command.Context(), name, THttpCommandEndpoint::ceRpc);
    if (described->IsUnknownCommand()) {
        command.Output().Error(u"Invalid command.");
        command.Output().Value(u"Command", name);
        return nullptr;
    }
    return described;
}

void WriteCommandDescription(TDataCommand& command, const TDataCommand& described) {
    command.WriteString(HttpCommandKindText(described.Kind()));
    command.WriteString(HttpCommandNeededText(described.Needed()));
    command.WriteString(HttpCommandPropertyText(described.Properties()));
    command.WriteString(DeclaredText(described.Description()));
    command.WriteString(described.DocumentationUrl());
    command.WriteString(DeclaredText(described.VersionInfo()));
}

}  // namespace molvex
