/*
 * Declares the command that empties distributions without deleting dimension items. It has no
 * handler of its own: the template arguments name the write access, the dimension's distribution
 * list and the list method to run.
 */
#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& ClearDistributionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Clear Distribution", kDistributionGroup, u"2FEFE566-9138-461F-A0F9-383E117F2E72",
        u"Removes all items from a distribution. The items of the dimension are not deleted.",
        {DimensionParameter(), DistributionListParameter()},
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Distributions, &TDistributionList::ClearDistribution>);
    return declaration;
}

}  // namespace molvex
