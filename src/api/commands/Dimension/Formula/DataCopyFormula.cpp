/*
 * Declares the write command that copies a formula within a dimension. Copy names the new formula
 * and Formula the source; TFormulaList::CopyFormula gets the request because the copy becomes
 * another entry of the list, not a change to the source.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& CopyFormulaDeclaration() {
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Copy Formula", u"Dimension/Formula", u"ADE81CAD-E22F-43B8-9D77-035B5E9F179A", u"Copies a formula.",
        {{u"Copy",
          THttpCommandParameterKind::pkString,
          {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
          nullptr,
          nullptr,
          u"Name of the copy ([Copy])."},
         DimensionParameter(),
         FormulaParameter()},
        &ShowFormulaDeclaration(),
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormulaList::CopyFormula>);
    return declaration;
}

}  // namespace molvex
