/*
 * Declares the command that deletes attributes from items; the run goes through RunItemChange,
 * with TItemList::DeleteItemAttribute as the change.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/Item/ItemRuns.h"

namespace molvex {

namespace {

void RunDeleteItemAttribute(TDimension& dimension, TDataCommand& command) {
    // True has the Attribute lines copied into the options before the change is called. It must
    // agree with the Attribute parameter declared below, or the change would get no attribute
    // names.
    RunItemChange(dimension, command, u"78192A43-E373-4514-BC5A-DF392504C702", &TItemList::DeleteItemAttribute, true);
}

}  // namespace

const TCommandDeclaration& DeleteItemAttributeDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Item Attribute", u"Dimension/Item", u"0D3A3823-1CE5-4D66-A452-324AEC962C15",
        u"Deletes one or multiple attributes of one or multiple items.",
        {{u"Attribute", THttpCommandParameterKind::pkString, {}, nullptr, nullptr, kItemParameterAttributeName},
         DimensionParameter(),
         ItemListParameter()},
        OnDimension<TDimensionAccess::daChange, RunDeleteItemAttribute>);
    return declaration;
}

}  // namespace molvex
