/*
 * Declares the command that adds a dimension to a table; the two template arguments select field
 * kind and action.
 */
#include "api/commands/Table/TableFieldCommands.h"

namespace molvex {

const TCommandDeclaration& CreateTableDimensionDeclaration() {
    return TableFieldDeclaration<TStorageFieldKind::fkDimension, TTableFieldCommand::fcCreate>(
        u"Create Table Dimension", u"F06FF535-7DEE-4FC8-AF0B-A83EF141AFE7",
        u"Adds a dimension to a table. The table must be empty.");
}

}  // namespace molvex
