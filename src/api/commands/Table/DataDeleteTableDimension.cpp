#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& DeleteTableDimensionDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kTableDefinition, u"Delete Table Dimension", u"Table", u"F27D8ED0-37CF-46A4-97DF-0D0F7C863D84",
        u"Removes one or multiple dimensions from a table. The dimension is not deleted. The table must be empty.",
        TableMemberParameters(u"Dimension", kTableParameterDimension), RunDeleteTableDimensions);
    return declaration;
}

}  // namespace molvex
