#include "api/commands/CopyDeclarations.h"
#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& CopyDistributionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Copy Distribution",
        .Group = kDistributionGroup,
        .Id = u"B68B0CFF-1071-42DD-A8C9-B0A1C1058A92",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Copies a distribution.",
        .Parameters = {CopyParameter(), DistributionDateOffsetParameter(), DimensionParameter(),
                       DistributionParameter()},
        .FieldsOf = &ShowDistributionDeclaration(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Distributions,
                                        &TDistributionList::CopyDistribution>,
    };
    return declaration;
}

}  // namespace molvex
