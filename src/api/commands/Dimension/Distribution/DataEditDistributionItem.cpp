#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& EditDistributionItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Distribution Item",
        .Group = kDistributionGroup,
        .Id = u"06CEB07F-539C-4B80-A9C3-1E916638A39D",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Edits a distribution item.",
        .Parameters = {DimensionParameter(), DistributionParameter(),
                       DistributionItemParameter(kDistributionParameterItemFactor)},
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Distributions,
                                         &TDistribution::EditDistributionItem>,
    };
    return declaration;
}

}  // namespace molvex
