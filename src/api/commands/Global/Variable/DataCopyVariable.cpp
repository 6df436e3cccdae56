#include "api/commands/CopyDeclarations.h"
#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

const TCommandDeclaration& CopyVariableDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Copy Variable",
        .Group = u"Global/Variable",
        .Id = u"A2EA0624-8AB1-4514-A08C-8488C807BB23",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Copies a variable.",
        .Parameters = {VariableParameter(), CopyParameter()},
        .FieldsOf = &ShowVariableDeclaration(),
        .RunDatabase = OnVariables<RunCopyVariable>,
    };
    return declaration;
}

}  // namespace molvex
