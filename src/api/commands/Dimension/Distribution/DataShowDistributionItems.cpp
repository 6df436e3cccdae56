#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& ShowDistributionItemsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Distribution Items",
        .Group = kDistributionGroup,
        .Id = u"E7F0CF3E-1F5C-40DA-A0A4-D6EA83AA5514",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the distribution items.",
        .Parameters = {DimensionParameter(), DistributionParameter()},
        .Fields =
            [] {
                std::vector<TFieldDeclaration> fields = {
                    {u"Item", TFieldKind::fkString, {}, u"Name of the dimension item."}};
                AddCaptionFields(fields);
                fields.push_back({u"Factor", TFieldKind::fkDouble, {}, u"Factor of the item."});
                return fields;
            }(),
        .RunDatabase = OnDimensionObject<TDimensionAccess::daRead, &TDimension::Distributions,
                                         &TDistribution::ShowDistributionItems>,
    };
    return declaration;
}

}  // namespace molvex
