#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& CreateFormulaDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Formula",
        .Group = u"Dimension/Formula",
        .Id = u"D11ECF2F-C025-4AE3-8949-EAC89AEB2756",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Creates a formula.",
        .Parameters =
            [] {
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
        .FieldsOf = &ShowFormulaDeclaration(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormulaList::CreateFormula>,
    };
    return declaration;
}

}  // namespace molvex
