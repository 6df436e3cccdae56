#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

// Variable is neither unique nor bracketed: each line is a comma-separated list of names, which
// may stand in brackets one by one.
const TCommandDeclaration& DeleteVariableDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Variable",
        .Group = u"Global/Variable",
        .Id = u"2F3D50CC-CA00-4F09-9F39-F2FC9F09DEFC",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple variables.",
        .Parameters = {{u"Variable",
                        THttpCommandParameterKind::pkString,
                        {PP::ppNeeded, PP::ppUpper},
                        nullptr,
                        nullptr,
                        kVariableParameterVariable}},
        .RunDatabase = OnVariables<RunDeleteVariable>,
    };
    return declaration;
}

}  // namespace molvex
