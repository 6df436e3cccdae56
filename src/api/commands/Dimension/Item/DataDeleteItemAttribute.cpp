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
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Item Attribute",
        .Group = u"Dimension/Item",
        .Id = u"0D3A3823-1CE5-4D66-A452-324AEC962C15",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple attributes of one or multiple items.",
        .Parameters =
            {{u"Attribute", THttpCommandParameterKind::pkString, {}, nullptr, nullptr, kItemParameterAttributeName},
             DimensionParameter(),
             ItemListParameter()},
        .RunDatabase = OnDimension<TDimensionAccess::daChange, DeleteItemAttribute>,
    };
    return declaration;
}

}  // namespace molvex
