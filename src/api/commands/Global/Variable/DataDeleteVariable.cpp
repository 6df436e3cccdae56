#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

// Variable is neither unique nor bracketed: each line is a comma-separated list of names, which
// may stand in brackets one by one.
const TCommandDeclaration& DeleteVariableDeclaration() {
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Delete Variable", u"Global/Variable", u"2F3D50CC-CA00-4F09-9F39-F2FC9F09DEFC",
                         u"Deletes one or multiple variables.",
                         {{u"Variable",
                           THttpCommandParameterKind::pkString,
                           {PP::ppNeeded, PP::ppUpper},
                           nullptr,
                           nullptr,
                           kVariableParameterVariable}},
                         OnVariables<RunDeleteVariable>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
