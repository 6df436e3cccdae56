#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& CreateTableDoubleDeclaration() {
    static const TCommandDeclaration declaration =
        TableCommandDeclaration(kTableDefinition, u"Create Table Double", u"Table",
                                u"7211C7CF-BD35-44E1-8B9A-CABBB1A9DE96", u"Creates a number field in the table.",
                                TableMemberParameters(u"Double", kTableParameterDouble), RunCreateTableDoubles);
    return declaration;
}

}  // namespace molvex
