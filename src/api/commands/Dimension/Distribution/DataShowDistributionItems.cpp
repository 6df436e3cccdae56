/*
 * Declares the command that lists the entries of one distribution. The template finds the
 * distribution with read access and runs its own listing method, not one of the list.
 */
#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& ShowDistributionItemsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Distribution Items", kDistributionGroup, u"E7F0CF3E-1F5C-40DA-A0A4-D6EA83AA5514",
        u"Shows the distribution items.", {DimensionParameter(), DistributionParameter()},
        [] {
            // The fields are added in the order of the row: item name, captions, then factor.
            std::vector<TFieldDeclaration> fields = {
                {u"Item", TFieldKind::fkString, {}, u"Name of the dimension item."}};
            AddCaptionFields(fields);
            fields.push_back({u"Factor", TFieldKind::fkDouble, {}, u"Factor of the item."});
            return fields;
        }(),
        OnDimensionObject<TDimensionAccess::daRead, &TDimension::Distributions, &TDistribution::ShowDistributionItems>);
    return declaration;
}

}  // namespace molvex
