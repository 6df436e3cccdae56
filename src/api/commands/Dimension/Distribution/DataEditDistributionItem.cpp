#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& EditDistributionItemDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Distribution Item", kDistributionGroup, u"06CEB07F-539C-4B80-A9C3-1E916638A39D",
        u"Edits a distribution item.",
        {DimensionParameter(), DistributionParameter(), DistributionItemParameter(kDistributionParameterItemFactor)},
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Distributions, &TDistribution::EditDistributionItem>);
    return declaration;
}

}  // namespace molvex
