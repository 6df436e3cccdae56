/*
 * Declares the command that takes items out of one distribution and leaves the dimension's items
 * alone. Two templates are nested: the outer one is given the access and the list, the inner one
 * the delete method and the name of the parameter holding the items.
 */
#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteDistributionItemDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Distribution Item", kDistributionGroup, u"D04ED801-A075-4822-859A-3D8BED6D13DF",
        u"Removes one or multiple dimension items from the distribution. The item of the dimension is not deleted.",
        {DimensionParameter(), DistributionParameter(),
         DistributionItemParameter(u"Name of the dimension item ([Item]).")},
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Distributions,
                          DeleteNamed<&TDistribution::DeleteDistributionItems, kItemParameterName>>);
    return declaration;
}

}  // namespace molvex
