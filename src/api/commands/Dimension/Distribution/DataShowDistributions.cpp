#include "api/commands/Dimension/Distribution/DistributionCommands.h"
#include "api/commands/ListingDeclarations.h"

namespace molvex {

const TCommandDeclaration& ShowDistributionsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Distributions",
        .Group = kDistributionGroup,
        .Id = u"C3FB7B2A-DC54-4C56-B4AA-4F467B616C20",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the distributions.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = ListingParameters(
                    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be "
                    u"[Distribution]/[Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], "
                    u"[Caption7], [Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending "
                    u"(Desc), e.g. [Caption1].[Ascending]");
                parameters.insert(parameters.begin(), DimensionParameter());
                return parameters;
            }(),
        .Fields = DistributionFields(),
        .RunDatabase =
            ForwardDimension<TDimensionAccess::daRead, &TDimension::Distributions, &TDistributionList::ShowList>,
    };
    return declaration;
}

}  // namespace molvex
