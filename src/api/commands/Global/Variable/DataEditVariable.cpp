#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

const TCommandDeclaration& EditVariableDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Variable", u"Global/Variable", u"87A840E9-C089-433D-9185-9919C11DBE2C", u"Edits a variable.",
        VariableParameters(true), &ShowVariableDeclaration(), OnVariables<RunEditVariable>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
