#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& CreateTableStringDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Table String",
        .Group = u"Table",
        .Id = u"F83C259C-9CAE-4BEF-9A5A-DCE8AF00B0D7",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Creates a text field in the table.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"String", {PP::ppNeeded}, kTableParameterString), TableParameter()};
            }(),
        .RunDatabase = RunCreateTableStrings,
    };
    return declaration;
}

}  // namespace molvex
