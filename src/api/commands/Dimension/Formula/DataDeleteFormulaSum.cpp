/*
 * Declares the write command that removes named sums from one formula. The constant
 * kSumParameterName both declares the parameter and tells DeleteNamed where to read the names, so
 * the two cannot drift apart.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteFormulaSumDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Formula Sum", u"Dimension/Formula", u"7762FF7B-1F02-40B9-9820-1C28DE92D2CB",
        u"Deletes one or multiple formula sums.",
        {DimensionParameter(), FormulaParameter(), ObjectListParameter(kSumParameterName, kFormulaParameterSum)},
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas,
                          DeleteNamed<&TFormula::DeleteFormulaSums, kSumParameterName>>);
    return declaration;
}

}  // namespace molvex
