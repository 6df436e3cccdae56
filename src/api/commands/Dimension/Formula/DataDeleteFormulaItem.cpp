/*
 * Declares the write command that removes named items from one formula. DeleteNamed reads the
 * names from the parameter called kItemParameterName, which must match the Item parameter that
 * FormulaItemParameters declares.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteFormulaItemDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Formula Item", u"Dimension/Formula", u"079EA87C-0DBC-434D-992B-2EA229C7F54B",
        u"Deletes one or multiple formula items.", FormulaItemParameters(u"Name of the dimension item ([Item])."),
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas,
                          DeleteNamed<&TFormula::DeleteFormulaItems, kItemParameterName>>);
    return declaration;
}

}  // namespace molvex
