/*
 * Declares the command that shows the item lying a given number of steps from a named one.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void ShowOffsetItem(TDimension& dimension, TDataCommand& command) {
    // The starting point is the item in the request, where Show Current Item starts from the
    // current date.
    dimension.Items().ShowOffsetItem({.Item = command.Text(u"Item"), .Offset = command.Integer(u"Offset")}, command);
}

}  // namespace

const TCommandDeclaration& ShowOffsetItemDeclaration() {
    using PP = THttpCommandParameterProperty;
    // Offset is marked as needed and may stand only once. The result uses the declaration of Show
    // Item, so it follows any change to that record.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Offset Item", u"Dimension/Item", u"BAD9FE68-EE86-420A-B831-1068FF085C8E", u"Shows the offset item.",
        {DimensionParameter(),
         ItemParameter(),
         {u"Offset",
          THttpCommandParameterKind::pkInteger,
          {PP::ppNeeded, PP::ppUnique},
          u"0",
          nullptr,
          u"Number by which a date should be offset. The default value is '0'. For example the month "
          u"'2022-02' with an offset of 5 becomes '2022-07'."}},
        &ShowItemDeclaration(), OnDimension<TDimensionAccess::daRead, ShowOffsetItem>);
    return declaration;
}

}  // namespace molvex
