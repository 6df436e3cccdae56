#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& EditTableDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Table",
        .Group = u"Table",
        .Id = u"F28B3065-536A-4F00-9E1F-67269E73D68F",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Edits a table.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                std::vector<TParameterDeclaration> parameters = CaptionParameters();
                parameters.push_back(
                    TableStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique}, u"New name of the table ([Name])."));
                parameters.push_back(TableParameter());
                return parameters;
            }(),
        .FieldsOf = &ShowTableDeclaration(),
        .RunDatabase = RunEditTable,
    };
    return declaration;
}

}  // namespace molvex
