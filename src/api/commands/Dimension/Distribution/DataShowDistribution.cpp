/*
 * Declares the command that shows one distribution with read access. Its declaration also gives
 * the create, copy and edit commands their record, so changed fields show there too.
 */
#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& ShowDistributionDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Distribution", kDistributionGroup, u"BEC783A9-10AF-4B7F-A7D8-77DF1656CBFC", u"Shows a distribution.",
        {DimensionParameter(), DistributionParameter()}, DistributionFields(),
        OnDimensionObject<TDimensionAccess::daRead, &TDimension::Distributions, &TDistributionList::ShowRecord>);
    return declaration;
}

}  // namespace molvex
