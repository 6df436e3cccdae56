#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& EditTableDoubleDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kTableDefinition, u"Edit Table Double", u"Table", u"47CD7191-30AB-4623-8BFF-F92AB66A2617",
        u"Changes the name of a number field of a table.",
        [] {
            using PP = THttpCommandParameterProperty;
            return std::vector<TParameterDeclaration>{
                TableNameParameter(u"Double", kTableParameterDouble),
                TableStringParameter(u"Name", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                     u"New name of a number field ([Name])."),
                TableParameter()};
        }(),
        RunEditTableDouble);
    return declaration;
}

}  // namespace molvex
