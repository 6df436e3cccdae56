#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

const TCommandDeclaration& CreateVariableDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Variable",
        .Group = u"Global/Variable",
        .Id = u"FD548A1D-E4E3-43C3-99EC-75A2CDB31171",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Creates a variable.",
        .Parameters = VariableParameters(false),
        .FieldsOf = &ShowVariableDeclaration(),
        .RunDatabase = OnVariables<RunCreateVariable>,
    };
    return declaration;
}

}  // namespace molvex
