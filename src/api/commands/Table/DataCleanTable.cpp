#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& CleanTableDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Clean Table",
        .Group = u"Table",
        .Id = u"ADBC9225-422B-4035-B89B-065658E90769",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description =
            u"Deletes empty records, that is a record where number field is '0' and every text field is empty.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Table", {PP::ppNeeded, PP::ppUpper}, kTableParameterTable)};
            }(),
        .RunDatabase = RunCleanTable,
    };
    return declaration;
}

}  // namespace molvex
