#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

const TCommandDeclaration& SetItemAttributeDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Item Attribute", u"Dimension/Item", u"2FF90609-6ADB-48FB-8567-8340D97F51F4",
        u"Sets the attribute of an item. Other attributes are not deleted.",
        {{u"Attribute", THttpCommandParameterKind::pkString, {}, nullptr, nullptr, kItemParameterAttribute},
         DimensionParameter(),
         ItemListParameter()},
        ForwardDimension<TDimensionAccess::daChange, &TDimension::Items, &TItemList::SetItemAttribute>);
    return declaration;
}

}  // namespace molvex
