#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

const TCommandDeclaration& EditVariableDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Variable",
        .Group = u"Global/Variable",
        .Id = u"87A840E9-C089-433D-9185-9919C11DBE2C",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Edits a variable.",
        .Parameters = VariableParameters(true),
        .FieldsOf = &ShowVariableDeclaration(),
        .RunDatabase = OnVariables<RunEditVariable>,
    };
    return declaration;
}

}  // namespace molvex
