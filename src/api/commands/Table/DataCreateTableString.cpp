#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& CreateTableStringDeclaration() {
    static const TCommandDeclaration declaration =
        TableCommandDeclaration(kTableDefinition, u"Create Table String", u"Table",
                                u"F83C259C-9CAE-4BEF-9A5A-DCE8AF00B0D7", u"Creates a text field in the table.",
                                TableMemberParameters(u"String", kTableParameterString), RunCreateTableStrings);
    return declaration;
}

}  // namespace molvex
