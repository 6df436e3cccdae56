/*
 * Declares the command that detaches dimensions from a table, picking the behaviour through the
 * dimension and delete template arguments.
 */
#include "api/commands/Table/TableFieldCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteTableDimensionDeclaration() {
    return TableFieldDeclaration<TStorageFieldKind::fkDimension, TTableFieldCommand::fcDelete>(
        u"Delete Table Dimension", u"F27D8ED0-37CF-46A4-97DF-0D0F7C863D84",
        u"Removes one or multiple dimensions from a table. The dimension is not deleted. The table must be empty.");
}

}  // namespace molvex
