/*
 * Declares the write command that adds items to an existing formula. OnDimensionObject finds the
 * formula through the dimension's Formulas and calls TFormula::CreateFormulaItem on it; Edit
 * Formula Item has the same parameters and differs in the bound method.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& CreateFormulaItemDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Formula Item", u"Dimension/Formula", u"5AFA2A51-F309-4DD1-8081-611074151F5D",
        u"Adds an item to a formula.",
        FormulaItemParameters(u"Adds an item to a formula ([Item].[Rubric].[Factor].[Invisible]), e.g. "
                              u"[800000].[Turnover].[1].[False]."),
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormula::CreateFormulaItem>);
    return declaration;
}

}  // namespace molvex
