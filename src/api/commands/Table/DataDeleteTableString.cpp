/*
 * Declares the command that deletes text fields from a table, as the string and delete case of the
 * template.
 */
#include "api/commands/Table/TableFieldCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteTableStringDeclaration() {
    return TableFieldDeclaration<TStorageFieldKind::fkString, TTableFieldCommand::fcDelete>(
        u"Delete Table String", u"7765859B-D18D-464A-A3EC-BF30EF0DAA5E",
        u"Deletes one or multiple string fields from a table.");
}

}  // namespace molvex
