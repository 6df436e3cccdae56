/*
 * Declares the read command that shows a single row of a formula, be it an item or a sum.
 * ShowNamed takes the row's name from the parameter kItemParameterName and calls
 * TFormula::ShowFormulaItem; the fields are those of the full listing.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& ShowFormulaItemDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Formula Item", u"Dimension/Formula", u"9F01B03B-2135-4E96-A5B4-3C522CC0245B",
                        u"Shows an item or sum of a formula.",
                        {DimensionParameter(), FormulaParameter(),
                         ObjectParameter(kItemParameterName, u"Item or sum of a formula ([Item] or [Sum]).")},
                        FormulaRowFields(u"Name of the formula item."),
                        OnDimensionObject<TDimensionAccess::daRead, &TDimension::Formulas,
                                          ShowNamed<&TFormula::ShowFormulaItem, kItemParameterName>>);
    return declaration;
}

}  // namespace molvex
