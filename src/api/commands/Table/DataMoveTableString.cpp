#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& MoveTableStringDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Move Table String",
        .Group = u"Table",
        .Id = u"1DCE7C5B-8D97-4025-BDBB-5AE966C8F896",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Moves a text field of a table up or down.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Direction", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                         kTableParameterDirection),
                    TableStringParameter(u"String", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                         kTableParameterString),
                    TableParameter()};
            }(),
        .RunDatabase = RunMoveTableString,
    };
    return declaration;
}

}  // namespace molvex
