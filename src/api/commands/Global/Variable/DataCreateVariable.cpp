#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

const TCommandDeclaration& CreateVariableDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Variable", u"Global/Variable", u"FD548A1D-E4E3-43C3-99EC-75A2CDB31171", u"Creates a variable.",
        VariableParameters(false), &ShowVariableDeclaration(), OnVariables<RunCreateVariable>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
