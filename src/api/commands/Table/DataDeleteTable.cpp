#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& DeleteTableDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Table",
        .Group = u"Table",
        .Id = u"6B217026-EEE9-43FA-835C-F92C8BDF5AF0",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple tables.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Table", {PP::ppNeeded, PP::ppUpper}, kTableParameterTable)};
            }(),
        .RunDatabase = RunDeleteTable,
    };
    return declaration;
}

}  // namespace molvex
