/*
 * Declares the command that deletes number fields from a table, as the double and delete case of
 * the template.
 */
#include "api/commands/Table/TableFieldCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteTableDoubleDeclaration() {
    return TableFieldDeclaration<TStorageFieldKind::fkDouble, TTableFieldCommand::fcDelete>(
        u"Delete Table Double", u"531490C4-E385-4F7E-9862-3D32B4DEE1C8",
        u"Deletes one or multiple number fields from a table.");
}

}  // namespace molvex
