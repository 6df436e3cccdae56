#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& CreateTableDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Table", u"Table", u"189656E0-3FCA-43F5-99C2-D003926852BC", u"Creates a table.",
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
        &ShowTableDeclaration(), RunCreateTable, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
