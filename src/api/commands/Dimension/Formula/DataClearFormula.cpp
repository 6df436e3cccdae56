/*
 * Declares the write command that empties formulas of a dimension. It binds a method of
 * TFormulaList rather than of a single TFormula, because the Formula parameter takes a list of
 * names.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& ClearFormulaDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Clear Formula", u"Dimension/Formula", u"277E37C3-659D-4D1A-BFDD-AC31BC440CDE",
        u"Removes all items and sums from a formula. The items of the dimension are not deleted.",
        {DimensionParameter(), FormulaListParameter()},
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormulaList::ClearFormula>);
    return declaration;
}

}  // namespace molvex
