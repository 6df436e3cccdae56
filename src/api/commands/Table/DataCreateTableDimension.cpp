#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& CreateTableDimensionDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kTableDefinition, u"Create Table Dimension", u"Table", u"F06FF535-7DEE-4FC8-AF0B-A83EF141AFE7",
        u"Adds a dimension to a table. The table must be empty.",
        TableMemberParameters(u"Dimension", kTableParameterDimension), RunCreateTableDimensions);
    return declaration;
}

}  // namespace molvex
