/*
 * Declares the command that lists the conversion items of one item; each record names a dimension
 * before the item itself, as the results can come from different dimensions.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

std::vector<TFieldDeclaration> ShowConversionItemsFields() {
    using FK = TFieldKind;
    // The two dimension fields come first and the item record is appended behind them: with a
    // name, ten captions and the attributes that makes 2 + 12 = 14 fields.
    std::vector<TFieldDeclaration> fields = {
        {u"Dimension", FK::fkString, {}, kDimensionFieldDimension},
        {u"DimensionOriginalName", FK::fkString, {}, u"Original name of the dimension when the database was created."},
    };
    std::vector<TFieldDeclaration> item = ItemFields();
    fields.insert(fields.end(), item.begin(), item.end());
    return fields;
}

void ShowConversionItems(TDimension& dimension, TDataCommand& command) {
    // No Conversion is set here, unlike in Show Conversion Item, which asks for one target.
    dimension.Items().ShowConversionItems({.Item = command.Text(u"Item")}, command);
}

}  // namespace

const TCommandDeclaration& ShowConversionItemsDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Conversion Items", u"Dimension/Item", u"60AFD9CC-DC63-49DE-8BBF-5854050C3AD3",
                        u"Shows all conversion items of an item.", {DimensionParameter(), ItemParameter()},
                        ShowConversionItemsFields(), OnDimension<TDimensionAccess::daConversion, ShowConversionItems>);
    return declaration;
}

}  // namespace molvex
