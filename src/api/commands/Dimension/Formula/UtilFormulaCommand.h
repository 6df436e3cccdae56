#pragma once

#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

// "Create Formula Sum" and "Edit Formula Sum": a change of a sum's settings in the formula the
// command names; each states its name, id, text, whether it edits an existing sum and the
// formula's operation. Each operation is one command's, so the declaration is made once per
// operation, on the first call.
template <auto Operation>
const TCommandDeclaration& FormulaSumSettingsDeclaration(const char16_t* name, const char16_t* id,
                                                         const char16_t* description, bool edit) {
    static const TCommandDeclaration declaration =
        WriteDeclaration(name, u"Dimension/Formula", id, description, FormulaSumParameters(edit),
                         OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, Operation>);
    return declaration;
}

}  // namespace molvex
