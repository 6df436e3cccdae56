/*
 * Declares the command that writes one formula to a text file on the server. The handler reads the
 * export options, resolves the formula with read access and hands both to a TFormulaExport that
 * lives only for the call. The declaration carries kAdminCommandNeeded on top of the dimension's
 * read access.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "api/commands/Dimension/TextDeclarations.h"
#include "model/formulas/FormulaExport.h"

namespace molvex {

namespace {

// The export needs the read right on the dimension and writes the items the user may see.
void RunExportFormula(TDatabase& database, TDataCommand& command) {
    TFormulaExportOptions options;
    // Options are read before the formula is looked up, so a request whose options are rejected
    // ends here and no export starts.
    if (!ReadTextExportOptions(command, options)) return;
    // A null formula means there is nothing to export, and the handler returns without calling
    // Export.
    if (TFormula* formula = CommandObject<TDimensionAccess::daRead, &TDimension::Formulas>(database, command))
        TFormulaExport(*formula, options).Export(command);
}

std::vector<TParameterDeclaration> ExportParameters() {
    return TextExportParameters(
        {TextDecimalSeparatorParameter(), DimensionParameter(), TextFactorExportParameter(), FormulaParameter(),
         SwitchParameter(u"Invisible", u"True", u"If 'True' invisible is exported. The default value is 'True'."),
         SwitchParameter(u"Input", u"True", u"If 'True' the input function is exported. The default value is 'True'."),
         SwitchParameter(u"Rubric", u"True", u"If 'True' the rubric is exported. The default value is 'True'.")});
}

}  // namespace

const TCommandDeclaration& ExportFormulaDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Export Formula", u"Dimension/Formula", u"3B48230A-848A-432D-A836-D33FEA07B7E9",
                        u"Exports a formula to a text file. The text file is saved on the server.", ExportParameters(),
                        RunExportFormula, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex
