#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& CreateFormulaSumDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Formula Sum", u"Dimension/Formula", u"76B0DD5F-E943-4092-80A7-CEFCB7F4B849", u"Creates a formula sum.",
        FormulaSumParameters(false),
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormula::CreateFormulaSum>);
    return declaration;
}

}  // namespace molvex
