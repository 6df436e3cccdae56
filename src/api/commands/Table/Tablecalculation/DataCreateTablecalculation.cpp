/*
 * Declares the command that adds a tablecalculation to a table found with the write right.
 */
#include "api/commands/Table/Tablecalculation/TablecalculationCommands.h"

namespace molvex {

namespace {

void RunCreateTablecalculation(TDatabase& database, TDataCommand& command) {
    // Without a table the run ends here and nothing is created.
    if (TTable* table = CommandTable(database.Tables(), command, TTableAccess::taWrite))
        table->Tablecalculations().CreateTablecalculation(TablecalculationOptions(command), command, true);
}

}  // namespace

const TCommandDeclaration& CreateTablecalculationDeclaration() {
    // Create has no parameters of its own, hence the empty list, and takes the name parameter that
    // keeps the new name as written.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Tablecalculation", kTablecalculationGroup, u"51A7C3E9-0B84-4D26-9F1A-E8C3D7B2056F",
        u"Creates a tablecalculation.", TablecalculationWriteParameters({}, TablecalculationNewParameter()),
        &ShowTablecalculationDeclaration(), RunCreateTablecalculation);
    return declaration;
}

}  // namespace molvex
