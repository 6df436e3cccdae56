/*
 * Declares the command that changes the position of a number field, as the double and move case.
 */
#include "api/commands/Table/TableFieldCommands.h"

namespace molvex {

const TCommandDeclaration& MoveTableDoubleDeclaration() {
    return TableFieldDeclaration<TStorageFieldKind::fkDouble, TTableFieldCommand::fcMove>(
        u"Move Table Double", u"6A2F0EDD-732B-40AF-870C-1515481C18C4", u"Moves a number field of a table up or down.");
}

}  // namespace molvex
