#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& EditTableStringDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Table String",
        .Group = u"Table",
        .Id = u"866A94C4-6A05-4736-8B73-2BD6220286EF",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Changes the name of a string field of a table.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    TableStringParameter(u"Name", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                         u"New name of a text field ([Name])."),
                    TableStringParameter(u"String", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                         kTableParameterString),
                    TableParameter()};
            }(),
        .RunDatabase = RunEditTableString,
    };
    return declaration;
}

}  // namespace molvex
