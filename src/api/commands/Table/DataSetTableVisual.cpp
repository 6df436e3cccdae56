#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& SetTableVisualDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Set Table Visual",
        .Group = u"Table",
        .Id = u"1E350ED8-F745-421D-8F75-1B70586FD168",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields, THttpCommandProperty::cpVisualDatabaseParameters},
        .Description = u"Sets the visual script of a table.",
        .Parameters =
            [] {
                // The system's own text of GroupText, the same as GroupInfos'.
                std::vector<TParameterDeclaration> parameters =
                    VisualScriptParameters(u"User defined informational text about the group.");
                parameters.push_back(TableParameter());
                return parameters;
            }(),
        .RunDatabase = RunSetTableVisual,
    };
    return declaration;
}

}  // namespace molvex
