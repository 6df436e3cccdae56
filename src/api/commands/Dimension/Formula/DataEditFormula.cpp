/*
 * Declares the write command that changes a formula's captions, default flag or name.
 * TFormulaList::EditFormula gets the request, since a new name concerns the list as well as the
 * formula.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& EditFormulaDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Formula", u"Dimension/Formula", u"6591F5B4-5EB8-4FC9-AA46-3037E2BDA647", u"Edits a formula.",
        [] {
            std::vector<TParameterDeclaration> parameters = CaptionParameters();
            // Default is declared as "False", the same as in Create Formula.
            parameters.push_back(
                {u"Default", PK::pkBoolean, {PP::ppUnique}, u"False", nullptr, kFormulaParameterDefault});
            parameters.push_back(DimensionParameter());
            parameters.push_back(FormulaParameter());
            // Formula says which formula is edited; this parameter carries the name it gets, so
            // both are needed for a rename.
            parameters.push_back(NewNameParameter(u"New name of the formula ([Name])."));
            return parameters;
        }(),
        &ShowFormulaDeclaration(),
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormulaList::EditFormula>);
    return declaration;
}

}  // namespace molvex
