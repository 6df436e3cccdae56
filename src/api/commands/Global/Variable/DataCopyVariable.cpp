/*
 * Declares the command that copies a variable under a new name and answers with the copy in the
 * layout of Show Variable. RunCopyVariable resolves the source before it checks the new name.
 */
#include "api/commands/CopyDeclarations.h"
#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

const TCommandDeclaration& CopyVariableDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Copy Variable", u"Global/Variable", u"A2EA0624-8AB1-4514-A08C-8488C807BB23",
                         u"Copies a variable.", {VariableParameter(), CopyParameter()}, &ShowVariableDeclaration(),
                         OnVariables<RunCopyVariable>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
