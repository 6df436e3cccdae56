#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& DeleteTableDimensionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Table Dimension",
        .Group = u"Table",
        .Id = u"F27D8ED0-37CF-46A4-97DF-0D0F7C863D84",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description =
            u"Removes one or multiple dimensions from a table. The dimension is not deleted. The table must be empty.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Dimension", {PP::ppNeeded}, kTableParameterDimension), TableParameter()};
            }(),
        .RunDatabase = RunDeleteTableDimensions,
    };
    return declaration;
}

}  // namespace molvex
