/*
 * Declares the command that deletes one or more tables and leaves the work to RunDeleteTable.
 */
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& DeleteTableDeclaration() {
    // Built on the first call only, so the returned reference stays valid afterwards.
    static const TCommandDeclaration declaration =
        TableCommandDeclaration(kTableDefinition, u"Delete Table", u"Table", u"6B217026-EEE9-43FA-835C-F92C8BDF5AF0",
                                u"Deletes one or multiple tables.", {TableLinesParameter(false)}, RunDeleteTable);
    return declaration;
}

}  // namespace molvex
