/*
 * Declares the command that creates a distribution in an existing dimension. The handler looks up
 * the dimension named in the request and lets its distribution list do the rest.
 */
#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

namespace {

// The command answers with the new distribution's record.
void RunCreateDistribution(TDatabase& database, TDataCommand& command) {
    // Write access is asked for in the lookup itself. A null result means nothing is created and
    // nothing more is answered here.
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, TDimensionAccess::daWrite))
        dimension->Distributions().CreateDistribution(command, true);
}

}  // namespace

const TCommandDeclaration& CreateDistributionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Distribution", kDistributionGroup, u"02C5DE0E-138D-411B-9FB2-E600CCC10723", u"Creates a distribution.",
        [] {
            // The captions lead the list, and the two names follow at its end.
            std::vector<TParameterDeclaration> parameters = CaptionParameters();
            parameters.insert(parameters.end(), {DimensionParameter(), DistributionNameParameter()});
            return parameters;
        }(),
        &ShowDistributionDeclaration(), RunCreateDistribution);
    return declaration;
}

}  // namespace molvex
