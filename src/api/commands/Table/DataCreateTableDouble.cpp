#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& CreateTableDoubleDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Table Double",
        .Group = u"Table",
        .Id = u"7211C7CF-BD35-44E1-8B9A-CABBB1A9DE96",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Creates a number field in the table.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Double", {PP::ppNeeded}, kTableParameterDouble), TableParameter()};
            }(),
        .RunDatabase = RunCreateTableDoubles,
    };
    return declaration;
}

}  // namespace molvex
