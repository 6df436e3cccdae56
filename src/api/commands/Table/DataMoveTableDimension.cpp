#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& MoveTableDimensionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Move Table Dimension",
        .Group = u"Table",
        .Id = u"04A9E8B3-623E-4A67-AFA7-BD1703073DBC",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Moves a dimension of a table up or down. The table must be empty.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Dimension", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                         kTableParameterDimension),
                    TableStringParameter(u"Direction", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                         kTableParameterDirection),
                    TableParameter()};
            }(),
        .RunDatabase = RunMoveTableDimension,
    };
    return declaration;
}

}  // namespace molvex
