/*
 * Binds TDistribution::CreateDistributionItem into the declaration template that the item edit
 * uses too, adding name, identifier and description.
 */
#include "api/commands/Dimension/Distribution/UtilDistributionCommand.h"

namespace molvex {

const TCommandDeclaration& CreateDistributionItemDeclaration() {
    return DistributionItemDeclaration<&TDistribution::CreateDistributionItem>(
        u"Create Distribution Item", u"84A229DF-D3BE-4C16-9AAB-1F0191344099", u"Adds an item to a distribution.");
}

}  // namespace molvex
