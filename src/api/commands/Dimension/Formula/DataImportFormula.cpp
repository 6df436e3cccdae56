/*
 * Declares the command that fills a formula from a text file on the server. The handler gathers
 * row and column options, resolves the formula with write access and runs a TFormulaImport on it.
 * Clear is declared as "True", so an import replaces the formula's items unless the request says
 * otherwise.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "api/commands/Dimension/TextDeclarations.h"
#include "model/formulas/FormulaImport.h"

namespace molvex {

namespace {

// The import needs the write right on the dimension beside the import right of its user.
void RunImportFormula(TDatabase& database, TDataCommand& command) {
    TFormulaImportOptions options;
    // Both readers fill the same options object, but only the column reader's result decides
    // whether to go on.
    ReadTextRowOptions(command, options);
    // Leaving here happens before the formula is resolved, so rejected columns cannot cost the
    // formula its old items through Clear.
    if (!ReadTextImportColumns(command, options)) return;
    if (TFormula* formula = CommandObject<TDimensionAccess::daWrite, &TDimension::Formulas>(database, command))
        TFormulaImport(*formula, options).ImportFile(command);
}

std::vector<TParameterDeclaration> ImportParameters() {
    return SumRowImportParameters(
        {SwitchParameter(u"Clear", u"True",
                         u"If 'True' all items of the formula are deleted before import. The default value is "
                         u"'True'."),
         FormulaParameter(), TextColumnParameter(u"Input", u"Column of the formula input ([Column1])."),
         TextColumnParameter(u"Kind",
                             u"Column of the kind ([Column1]). The kind contains the type of the record. By default "
                             u"'Sum' or 'Item'.",
                             true),
         TextColumnParameter(u"Rubric", u"Column of the rubric ([Column1]).")});
}

}  // namespace

const TCommandDeclaration& ImportFormulaDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Formula", u"Dimension/Formula", u"5A52D907-D7D7-43E5-A3C8-828BFDDF0453",
                         u"Imports a formula from a text file. The text file is loaded from the server.",
                         ImportParameters(), RunImportFormula, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex
