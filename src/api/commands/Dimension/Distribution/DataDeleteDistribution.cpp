/*
 * Declares the command that deletes one or several distributions of a dimension. The dimension is
 * a single parameter and the distributions a list, and the forwarding template hands the request
 * to the list's delete method with write access.
 */
#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteDistributionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Delete Distribution", kDistributionGroup, u"EC28A598-7BFA-4B9F-843A-C792947B6A41",
                         u"Deletes one or multiple distributions.", {DimensionParameter(), DistributionListParameter()},
                         ForwardDimension<TDimensionAccess::daWrite, &TDimension::Distributions,
                                          &TDistributionList::DeleteDistribution>);
    return declaration;
}

}  // namespace molvex
