#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "api/commands/ListingDeclarations.h"

namespace molvex {

const TCommandDeclaration& ShowFormulasDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Formulas",
        .Group = u"Dimension/Formula",
        .Id = u"F85302AF-B381-4FA6-A5E2-A39A3582AA32",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the formulas.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = ListingParameters(
                    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [Formula]/[Name], "
                    u"[Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], "
                    u"[Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. "
                    u"[Caption1].[Ascending]");
                parameters.insert(parameters.begin(), DimensionParameter());
                return parameters;
            }(),
        .Fields = FormulaFields(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daRead, &TDimension::Formulas, &TFormulaList::ShowList>,
    };
    return declaration;
}

}  // namespace molvex
