#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& DeleteTableDoubleDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Table Double",
        .Group = u"Table",
        .Id = u"531490C4-E385-4F7E-9862-3D32B4DEE1C8",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple number fields from a table.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Double", {PP::ppNeeded}, kTableParameterDouble), TableParameter()};
            }(),
        .RunDatabase = RunDeleteTableDoubles,
    };
    return declaration;
}

}  // namespace molvex
