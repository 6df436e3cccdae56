/*
 * Declares the command that adds a number field to a table, as the double and create case of a
 * template.
 */
#include "api/commands/Table/TableFieldCommands.h"

namespace molvex {

const TCommandDeclaration& CreateTableDoubleDeclaration() {
    return TableFieldDeclaration<TStorageFieldKind::fkDouble, TTableFieldCommand::fcCreate>(
        u"Create Table Double", u"7211C7CF-BD35-44E1-8B9A-CABBB1A9DE96", u"Creates a number field in the table.");
}

}  // namespace molvex
