#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& EditTableDoubleDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Table Double",
        .Group = u"Table",
        .Id = u"47CD7191-30AB-4623-8BFF-F92AB66A2617",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Changes the name of a number field of a table.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Double", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                         kTableParameterDouble),
                    TableStringParameter(u"Name", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                         u"New name of a number field ([Name])."),
                    TableParameter()};
            }(),
        .RunDatabase = RunEditTableDouble,
    };
    return declaration;
}

}  // namespace molvex
