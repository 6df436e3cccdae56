#include "api/commands/Table/Tablecalculation/TablecalculationCommands.h"

namespace molvex {

namespace {

void RunEditTablecalculation(TDatabase& database, TDataCommand& command) {
    if (TTable* table = CommandTable(database.Tables(), command, TTableAccess::taWrite))
        table->Tablecalculations().EditTablecalculation(TablecalculationOptions(command), command);
}

std::vector<TParameterDeclaration> EditTablecalculationParameters() {
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters = CaptionParameters();
    parameters.push_back(TablecalculationFieldParameter());
    parameters.push_back(
        TableStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique}, u"New name of the tablecalculation ([Name])."));
    parameters.push_back(TableParameter());
    parameters.push_back(TablecalculationParameter());
    return parameters;
}

}  // namespace

const TCommandDeclaration& EditTablecalculationDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Edit Tablecalculation", kTablecalculationGroup, u"A08D6F31-E5C2-4B79-8D4E-36F1B9C0A7D5",
                         u"Edits a tablecalculation.", EditTablecalculationParameters(),
                         &ShowTablecalculationDeclaration(), RunEditTablecalculation);
    return declaration;
}

}  // namespace molvex
