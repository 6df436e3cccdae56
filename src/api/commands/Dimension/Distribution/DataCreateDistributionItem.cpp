#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& CreateDistributionItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Distribution Item",
        .Group = kDistributionGroup,
        .Id = u"84A229DF-D3BE-4C16-9AAB-1F0191344099",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Adds an item to a distribution.",
        .Parameters = {DimensionParameter(), DistributionParameter(),
                       DistributionItemParameter(kDistributionParameterItemFactor)},
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Distributions,
                                         &TDistribution::CreateDistributionItem>,
    };
    return declaration;
}

}  // namespace molvex
