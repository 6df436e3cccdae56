#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& DeleteTableStringDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kTableDefinition, u"Delete Table String", u"Table", u"7765859B-D18D-464A-A3EC-BF30EF0DAA5E",
        u"Deletes one or multiple string fields from a table.", TableMemberParameters(u"String", kTableParameterString),
        RunDeleteTableStrings);
    return declaration;
}

}  // namespace molvex
