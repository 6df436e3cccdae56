/*
 * Declares the command that adds a text field to a table, as the string and create case.
 */
#include "api/commands/Table/TableFieldCommands.h"

namespace molvex {

const TCommandDeclaration& CreateTableStringDeclaration() {
    return TableFieldDeclaration<TStorageFieldKind::fkString, TTableFieldCommand::fcCreate>(
        u"Create Table String", u"F83C259C-9CAE-4BEF-9A5A-DCE8AF00B0D7", u"Creates a text field in the table.");
}

}  // namespace molvex
