#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& EditFormulaSumDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Formula Sum", u"Dimension/Formula", u"3A8CB0C7-E957-4269-8528-07B71CF74685", u"Edits a formula sum.",
        FormulaSumParameters(true),
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormula::EditFormulaSum>);
    return declaration;
}

}  // namespace molvex
