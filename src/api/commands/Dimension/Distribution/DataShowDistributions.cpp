/*
 * Declares the command that lists a dimension's distributions with read access. The keyword given
 * to the parameter template shapes the sort description, and rows use the shared distribution
 * fields.
 */
#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& ShowDistributionsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Distributions", kDistributionGroup, u"C3FB7B2A-DC54-4C56-B4AA-4F467B616C20", u"Shows the distributions.",
        ObjectListingParameters<kDistributionKeyword>(), DistributionFields(),
        ForwardDimension<TDimensionAccess::daRead, &TDimension::Distributions, &TDistributionList::ShowList>);
    return declaration;
}

}  // namespace molvex
