#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteDistributionItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Distribution Item",
        .Group = kDistributionGroup,
        .Id = u"D04ED801-A075-4822-859A-3D8BED6D13DF",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description =
            u"Removes one or multiple dimension items from the distribution. The item of the dimension is not deleted.",
        .Parameters = {DimensionParameter(), DistributionParameter(),
                       DistributionItemParameter(u"Name of the dimension item ([Item]).")},
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Distributions,
                                         &TDistribution::DeleteDistributionItem>,
    };
    return declaration;
}

}  // namespace molvex
