/*
 * Declares the command that deletes items and runs it by handing TItemList::DeleteItem to
 * RunItemChange, which reads the request, makes the change and answers the count.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/Item/ItemRuns.h"

namespace molvex {

namespace {

void RunDeleteItem(TDimension& dimension, TDataCommand& command) {
    // False leaves the Attribute lines unread, in step with the declaration below, which has no
    // such parameter.
    RunItemChange(dimension, command, u"98CAFE4E-9D44-411F-B033-C53926C702F3", &TItemList::DeleteItem, false);
}

}  // namespace

const TCommandDeclaration& DeleteItemDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Item", u"Dimension/Item", u"F489A7B1-3EBD-4DEA-9F90-F6AECA937E45",
        u"Deletes one or multiple dimension items. All dependent data will be deleted.",
        {DimensionParameter(), ItemListParameter()}, OnDimension<TDimensionAccess::daChange, RunDeleteItem>);
    return declaration;
}

}  // namespace molvex
