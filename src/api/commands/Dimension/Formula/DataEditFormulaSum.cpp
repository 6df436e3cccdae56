/*
 * Declares the command that changes an existing sum; passing true adds the new-name parameter to
 * the shared list.
 */
#include "api/commands/Dimension/Formula/UtilFormulaCommand.h"

namespace molvex {

const TCommandDeclaration& EditFormulaSumDeclaration() {
    return FormulaSumSettingsDeclaration<&TFormula::EditFormulaSum>(
        u"Edit Formula Sum", u"3A8CB0C7-E957-4269-8528-07B71CF74685", u"Edits a formula sum.", true);
}

}  // namespace molvex
