#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

namespace {

// The command answers with the new distribution's record.
void RunCreateDistribution(TDatabase& database, TDataCommand& command) {
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, TDimensionAccess::daWrite))
        dimension->Distributions().CreateDistribution(command, true);
}

}  // namespace

const TCommandDeclaration& CreateDistributionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Distribution",
        .Group = kDistributionGroup,
        .Id = u"02C5DE0E-138D-411B-9FB2-E600CCC10723",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Creates a distribution.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = CaptionParameters();
                parameters.insert(parameters.end(), {DimensionParameter(), DistributionNameParameter()});
                return parameters;
            }(),
        .FieldsOf = &ShowDistributionDeclaration(),
        .RunDatabase = RunCreateDistribution,
    };
    return declaration;
}

}  // namespace molvex
