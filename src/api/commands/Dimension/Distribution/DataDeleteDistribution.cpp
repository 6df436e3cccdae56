#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteDistributionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Distribution",
        .Group = kDistributionGroup,
        .Id = u"EC28A598-7BFA-4B9F-843A-C792947B6A41",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple distributions.",
        .Parameters = {DimensionParameter(), DistributionListParameter()},
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Distributions,
                                        &TDistributionList::DeleteDistribution>,
    };
    return declaration;
}

}  // namespace molvex
