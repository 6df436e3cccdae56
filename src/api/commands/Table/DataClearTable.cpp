#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& ClearTableDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Clear Table",
        .Group = u"Table",
        .Id = u"A8DBCBD5-2294-4E0D-8C6B-03BFFDB6742A",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes all records of a table.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Table", {PP::ppBrackets, PP::ppNeeded, PP::ppUpper}, kTableParameterTable)};
            }(),
        .RunDatabase = RunClearTable,
    };
    return declaration;
}

}  // namespace molvex
