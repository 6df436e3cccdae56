#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& MoveTableDoubleDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Move Table Double",
        .Group = u"Table",
        .Id = u"6A2F0EDD-732B-40AF-870C-1515481C18C4",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Moves a number field of a table up or down.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Direction", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                         kTableParameterDirection),
                    TableStringParameter(u"Double", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                         kTableParameterDouble),
                    TableParameter()};
            }(),
        .RunDatabase = RunMoveTableDouble,
    };
    return declaration;
}

}  // namespace molvex
