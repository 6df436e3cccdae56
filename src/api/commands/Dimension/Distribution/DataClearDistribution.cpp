#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& ClearDistributionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Clear Distribution",
        .Group = kDistributionGroup,
        .Id = u"2FEFE566-9138-461F-A0F9-383E117F2E72",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Removes all items from a distribution. The items of the dimension are not deleted.",
        .Parameters = {DimensionParameter(), DistributionListParameter()},
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Distributions,
                                        &TDistributionList::ClearDistribution>,
    };
    return declaration;
}

}  // namespace molvex
