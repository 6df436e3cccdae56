/*
 * Declares the write command that adds a formula to a dimension, with captions and the default
 * flag. The work is bound to TFormulaList::CreateFormula, as there is no formula yet that could be
 * resolved first.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& CreateFormulaDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Formula", u"Dimension/Formula", u"D11ECF2F-C025-4AE3-8949-EAC89AEB2756", u"Creates a formula.",
        [] {
            // The captions come as a ready vector, so the list is built in a lambda that runs
            // once, while the static is initialised.
            std::vector<TParameterDeclaration> parameters = CaptionParameters();
            parameters.push_back({u"Default",
                                  THttpCommandParameterKind::pkBoolean,
                                  {THttpCommandParameterProperty::ppUnique},
                                  u"False",
                                  nullptr,
                                  kFormulaParameterDefault});
            parameters.push_back(DimensionParameter());
            parameters.push_back(FormulaParameter(false));
            return parameters;
        }(),
        &ShowFormulaDeclaration(),
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormulaList::CreateFormula>);
    return declaration;
}

}  // namespace molvex
