/*
 * Declares the command that changes a tablecalculation, with the write right on its table.
 */
#include "api/commands/Table/Tablecalculation/TablecalculationCommands.h"

namespace molvex {

namespace {

void RunEditTablecalculation(TDatabase& database, TDataCommand& command) {
    // The options carry the Field lines alone; anything else the edit needs has to be read from
    // the command passed beside them.
    if (TTable* table = CommandTable(database.Tables(), command, TTableAccess::taWrite))
        table->Tablecalculations().EditTablecalculation(TablecalculationOptions(command), command);
}

}  // namespace

const TCommandDeclaration& EditTablecalculationDeclaration() {
    using PP = THttpCommandParameterProperty;
    // Name is not marked ppNeeded, so an edit can leave it out. The parameters stand as captions,
    // Field, Name, table, tablecalculation.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Tablecalculation", kTablecalculationGroup, u"A08D6F31-E5C2-4B79-8D4E-36F1B9C0A7D5",
        u"Edits a tablecalculation.",
        TablecalculationWriteParameters({TableStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique},
                                                              u"New name of the tablecalculation ([Name]).")},
                                        TablecalculationParameter()),
        &ShowTablecalculationDeclaration(), RunEditTablecalculation);
    return declaration;
}

}  // namespace molvex
