/*
 * Declares the write command that changes items already in a formula. It takes the same Item lines
 * as Create Formula Item, for example [800000].[Turnover].[1].[False], and passes them to
 * TFormula::EditFormulaItem.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& EditFormulaItemDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Formula Item", u"Dimension/Formula", u"B92263E7-8D1E-4330-A8CF-53CED36C7E5B", u"Edits a formula item.",
        FormulaItemParameters(u"Edits an item of a formula ([Item].[Rubric].[Factor].[Invisible]), e.g. "
                              u"[800000].[Turnover].[1].[False]."),
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormula::EditFormulaItem>);
    return declaration;
}

}  // namespace molvex
