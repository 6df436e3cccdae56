/*
 * Declares the command that renames a text field of a table, as the string and edit case.
 */
#include "api/commands/Table/TableFieldCommands.h"

namespace molvex {

const TCommandDeclaration& EditTableStringDeclaration() {
    return TableFieldDeclaration<TStorageFieldKind::fkString, TTableFieldCommand::fcEdit>(
        u"Edit Table String", u"866A94C4-6A05-4736-8B73-2BD6220286EF",
        u"Changes the name of a string field of a table.");
}

}  // namespace molvex
