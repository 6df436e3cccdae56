/*
 * Declares the command that adds a sum to a formula, through the template shared with Edit Formula
 * Sum.
 */
#include "api/commands/Dimension/Formula/UtilFormulaCommand.h"

namespace molvex {

const TCommandDeclaration& CreateFormulaSumDeclaration() {
    return FormulaSumSettingsDeclaration<&TFormula::CreateFormulaSum>(
        u"Create Formula Sum", u"76B0DD5F-E943-4092-80A7-CEFCB7F4B849", u"Creates a formula sum.", false);
}

}  // namespace molvex
