#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& DeleteTableDoubleDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kTableDefinition, u"Delete Table Double", u"Table", u"531490C4-E385-4F7E-9862-3D32B4DEE1C8",
        u"Deletes one or multiple number fields from a table.", TableMemberParameters(u"Double", kTableParameterDouble),
        RunDeleteTableDoubles);
    return declaration;
}

}  // namespace molvex
