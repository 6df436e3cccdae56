/*
 * Declares the read command that lists the formulas of a dimension. It uses the same FormulaFields
 * as Show Formula, so a listing row and a single record have the same columns.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& ShowFormulasDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Formulas", u"Dimension/Formula", u"F85302AF-B381-4FA6-A5E2-A39A3582AA32",
                        u"Shows the formulas.", ObjectListingParameters<kFormulaKeyword>(), FormulaFields(),
                        ForwardDimension<TDimensionAccess::daRead, &TDimension::Formulas, &TFormulaList::ShowList>);
    return declaration;
}

}  // namespace molvex
