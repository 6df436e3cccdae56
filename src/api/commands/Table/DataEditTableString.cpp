#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& EditTableStringDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kTableDefinition, u"Edit Table String", u"Table", u"866A94C4-6A05-4736-8B73-2BD6220286EF",
        u"Changes the name of a string field of a table.",
        [] {
            using PP = THttpCommandParameterProperty;
            return std::vector<TParameterDeclaration>{
                TableStringParameter(u"Name", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                     u"New name of a text field ([Name])."),
                TableNameParameter(u"String", kTableParameterString), TableParameter()};
        }(),
        RunEditTableString);
    return declaration;
}

}  // namespace molvex
