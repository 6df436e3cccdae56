#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& CreateTableDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Table",
        .Group = u"Table",
        .Id = u"189656E0-3FCA-43F5-99C2-D003926852BC",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Creates a table.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                std::vector<TParameterDeclaration> parameters = CaptionParameters();
                parameters.push_back(
                    TableStringParameter(u"Dimension", {PP::ppNeeded, PP::ppUpper}, kTableParameterDimension));
                parameters.push_back(TableStringParameter(u"Double", {}, kTableParameterDouble));
                parameters.push_back(TableStringParameter(u"String", {}, kTableParameterString));
                parameters.push_back(
                    TableStringParameter(u"Table", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, kTableParameterTable));
                return parameters;
            }(),
        .FieldsOf = &ShowTableDeclaration(),
        .RunDatabase = RunCreateTable,
    };
    return declaration;
}

}  // namespace molvex
