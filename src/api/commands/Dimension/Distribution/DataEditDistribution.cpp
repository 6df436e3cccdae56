/*
 * Declares the command that changes the captions or the name of a distribution. The list's edit
 * method runs with write access, and the answer uses the record of the declaration that shows a
 * distribution.
 */
#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& EditDistributionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Distribution", kDistributionGroup, u"F65E7A1B-7BB4-4851-8E4F-84B47C2F6B5D", u"Edits a distribution.",
        [] {
            std::vector<TParameterDeclaration> parameters = CaptionParameters();
            // The existing name and the new one are separate parameters, so a rename can still
            // find the distribution.
            parameters.insert(parameters.end(), {DimensionParameter(), DistributionParameter(),
                                                 NewNameParameter(u"New name of the distribution ([Name]).")});
            return parameters;
        }(),
        &ShowDistributionDeclaration(),
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Distributions, &TDistributionList::EditDistribution>);
    return declaration;
}

}  // namespace molvex
