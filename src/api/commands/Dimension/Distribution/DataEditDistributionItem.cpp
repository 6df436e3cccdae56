/*
 * Binds TDistribution::EditDistributionItem into the declaration template that item creation uses
 * too, adding name, identifier and description.
 */
#include "api/commands/Dimension/Distribution/UtilDistributionCommand.h"

namespace molvex {

const TCommandDeclaration& EditDistributionItemDeclaration() {
    return DistributionItemDeclaration<&TDistribution::EditDistributionItem>(
        u"Edit Distribution Item", u"06CEB07F-539C-4B80-A9C3-1E916638A39D", u"Edits a distribution item.");
}

}  // namespace molvex
