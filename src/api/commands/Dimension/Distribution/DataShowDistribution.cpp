#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& ShowDistributionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Distribution",
        .Group = kDistributionGroup,
        .Id = u"BEC783A9-10AF-4B7F-A7D8-77DF1656CBFC",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows a distribution.",
        .Parameters = {DimensionParameter(), DistributionParameter()},
        .Fields = DistributionFields(),
        .RunDatabase =
            OnDimensionObject<TDimensionAccess::daRead, &TDimension::Distributions, &TDistributionList::ShowRecord>,
    };
    return declaration;
}

}  // namespace molvex
