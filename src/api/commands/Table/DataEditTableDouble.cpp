/*
 * Declares the command that renames a number field of a table, as the double and edit case.
 */
#include "api/commands/Table/TableFieldCommands.h"

namespace molvex {

const TCommandDeclaration& EditTableDoubleDeclaration() {
    return TableFieldDeclaration<TStorageFieldKind::fkDouble, TTableFieldCommand::fcEdit>(
        u"Edit Table Double", u"47CD7191-30AB-4623-8BFF-F92AB66A2617",
        u"Changes the name of a number field of a table.");
}

}  // namespace molvex
