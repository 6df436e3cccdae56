/*
 * Declares the command that changes the position of a text field, as the string and move case.
 */
#include "api/commands/Table/TableFieldCommands.h"

namespace molvex {

const TCommandDeclaration& MoveTableStringDeclaration() {
    return TableFieldDeclaration<TStorageFieldKind::fkString, TTableFieldCommand::fcMove>(
        u"Move Table String", u"1DCE7C5B-8D97-4025-BDBB-5AE966C8F896", u"Moves a text field of a table up or down.");
}

}  // namespace molvex
