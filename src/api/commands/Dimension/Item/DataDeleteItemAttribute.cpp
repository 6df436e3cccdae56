#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void DeleteItemAttribute(TDimension& dimension, TDataCommand& command) {
    dimension.Items().DeleteItemAttribute({.Attributes = command.Texts(u"Attribute")}, command);
}

}  // namespace

const TCommandDeclaration& DeleteItemAttributeDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Item Attribute", u"Dimension/Item", u"0D3A3823-1CE5-4D66-A452-324AEC962C15",
        u"Deletes one or multiple attributes of one or multiple items.",
        {{u"Attribute", THttpCommandParameterKind::pkString, {}, nullptr, nullptr, kItemParameterAttributeName},
         DimensionParameter(),
         ItemListParameter()},
        OnDimension<TDimensionAccess::daChange, DeleteItemAttribute>);
    return declaration;
}

}  // namespace molvex
