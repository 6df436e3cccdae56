#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

const TCommandDeclaration& SetItemAttributeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Set Item Attribute",
        .Group = u"Dimension/Item",
        .Id = u"2FF90609-6ADB-48FB-8567-8340D97F51F4",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Sets the attribute of an item. Other attributes are not deleted.",
        .Parameters =
            {{u"Attribute", THttpCommandParameterKind::pkString, {}, nullptr, nullptr, kItemParameterAttribute},
             DimensionParameter(),
             ItemListParameter()},
        .RunDatabase = ForwardDimension<TDimensionAccess::daChange, &TDimension::Items, &TItemList::SetItemAttribute>,
    };
    return declaration;
}

}  // namespace molvex
