/*
 * Declares the command that sets attributes on items, run through RunItemChange with
 * TItemList::SetItemAttribute as the change.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/Item/ItemRuns.h"

namespace molvex {

namespace {

void RunSetItemAttribute(TDimension& dimension, TDataCommand& command) {
    // All Item and all Attribute values go to the change in one options object, so a single call
    // covers the whole request. Its guard differs from those of the two delete commands.
    RunItemChange(dimension, command, u"4BB84B51-AE63-4C31-B154-A3946949F72D", &TItemList::SetItemAttribute, true);
}

}  // namespace

const TCommandDeclaration& SetItemAttributeDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Item Attribute", u"Dimension/Item", u"2FF90609-6ADB-48FB-8567-8340D97F51F4",
        u"Sets the attribute of an item. Other attributes are not deleted.",
        {{u"Attribute", THttpCommandParameterKind::pkString, {}, nullptr, nullptr, kItemParameterAttribute},
         DimensionParameter(),
         ItemListParameter()},
        OnDimension<TDimensionAccess::daChange, RunSetItemAttribute>);
    return declaration;
}

}  // namespace molvex
