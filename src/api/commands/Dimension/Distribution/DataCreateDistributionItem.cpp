#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& CreateDistributionItemDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Distribution Item", kDistributionGroup, u"84A229DF-D3BE-4C16-9AAB-1F0191344099",
        u"Adds an item to a distribution.",
        {DimensionParameter(), DistributionParameter(), DistributionItemParameter(kDistributionParameterItemFactor)},
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Distributions,
                          &TDistribution::CreateDistributionItem>);
    return declaration;
}

}  // namespace molvex
