/*
 * Declares the command that shows one item, and serves as the record description for other
 * commands.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void ShowItem(TDimension& dimension, TDataCommand& command) {
    dimension.Items().ShowItem({.Item = command.Text(u"Item")}, command);
}

}  // namespace

const TCommandDeclaration& ShowItemDeclaration() {
    // Must stay a static object: Edit Item, Show Conversion Item and Show Offset Item pass its
    // address to their own declarations.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Item", u"Dimension/Item", u"64D5DD8F-0666-442E-9C9F-DB6051528F0D", u"Shows a dimension item.",
        {DimensionParameter(), ItemParameter()}, ItemFields(), OnDimension<TDimensionAccess::daRead, ShowItem>);
    return declaration;
}

}  // namespace molvex
