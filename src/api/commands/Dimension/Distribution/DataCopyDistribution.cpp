/*
 * Declares the command that copies a distribution. The forwarding template runs the list's copy
 * method with write access to the dimension, and the record is taken from the declaration that
 * shows a distribution, so both stay alike.
 */
#include "api/commands/CopyDeclarations.h"
#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& CopyDistributionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Copy Distribution", kDistributionGroup, u"B68B0CFF-1071-42DD-A8C9-B0A1C1058A92", u"Copies a distribution.",
        {CopyParameter(), DistributionDateOffsetParameter(), DimensionParameter(), DistributionParameter()},
        &ShowDistributionDeclaration(),
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Distributions, &TDistributionList::CopyDistribution>);
    return declaration;
}

}  // namespace molvex
