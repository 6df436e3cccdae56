#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& CreateTableDimensionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Table Dimension",
        .Group = u"Table",
        .Id = u"F06FF535-7DEE-4FC8-AF0B-A83EF141AFE7",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Adds a dimension to a table. The table must be empty.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Dimension", {PP::ppNeeded}, kTableParameterDimension), TableParameter()};
            }(),
        .RunDatabase = RunCreateTableDimensions,
    };
    return declaration;
}

}  // namespace molvex
