/*
 * Declares the command that shows what one item becomes in another dimension, and reads the two
 * names it needs from the request.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void ShowConversionItem(TDimension& dimension, TDataCommand& command) {
    // Dimension picks the item list this is called on; Conversion names the target and goes along
    // only as text, so resolving it is left to the item list.
    dimension.Items().ShowConversionItem({.Item = command.Text(u"Item"), .Conversion = command.Text(u"Conversion")},
                                         command);
}

}  // namespace

const TCommandDeclaration& ShowConversionItemDeclaration() {
    // The result is described by the declaration of Show Item instead of by fields of its own. The
    // run asks for daConversion access, not daRead.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Conversion Item", u"Dimension/Item", u"FEFA652A-57BA-4CF9-ADEC-B2A1846CA095",
        u"Shows the conversion item.",
        {ObjectParameter(u"Conversion",
                         u"Name of the conversion dimension ([Dimension]). For example item '2022-10-05' of the day "
                         u"dimension will be converted to '2022-10' of the month dimension."),
         DimensionParameter(), ItemParameter()},
        &ShowItemDeclaration(), OnDimension<TDimensionAccess::daConversion, ShowConversionItem>);
    return declaration;
}

}  // namespace molvex
