#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& DeleteTableStringDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Table String",
        .Group = u"Table",
        .Id = u"7765859B-D18D-464A-A3EC-BF30EF0DAA5E",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple string fields from a table.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"String", {PP::ppNeeded}, kTableParameterString), TableParameter()};
            }(),
        .RunDatabase = RunDeleteTableStrings,
    };
    return declaration;
}

}  // namespace molvex
