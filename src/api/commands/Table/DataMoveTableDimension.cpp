/*
 * Declares the command that changes the position of a dimension within a table, as the dimension
 * and move case.
 */
#include "api/commands/Table/TableFieldCommands.h"

namespace molvex {

const TCommandDeclaration& MoveTableDimensionDeclaration() {
    return TableFieldDeclaration<TStorageFieldKind::fkDimension, TTableFieldCommand::fcMove>(
        u"Move Table Dimension", u"04A9E8B3-623E-4A67-AFA7-BD1703073DBC",
        u"Moves a dimension of a table up or down. The table must be empty.");
}

}  // namespace molvex
