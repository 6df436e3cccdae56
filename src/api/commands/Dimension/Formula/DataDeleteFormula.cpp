/*
 * Declares the write command that deletes formulas from a dimension. The request goes to
 * TFormulaList, which owns the operation, because several formulas can be named in one call.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteFormulaDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Formula", u"Dimension/Formula", u"277BA847-A2C0-4C98-A511-959D54C995CA",
        u"Deletes one or multiple formulas.", {DimensionParameter(), FormulaListParameter()},
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormulaList::DeleteFormula>);
    return declaration;
}

}  // namespace molvex
