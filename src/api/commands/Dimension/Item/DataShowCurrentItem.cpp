/*
 * Declares the command that finds the item of a date dimension for the current date, moved by an
 * optional offset. The run reads the offset and leaves the date arithmetic to the item list.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

// The record is built here instead of taken from ItemFields because it has no Attributes field: it
// ends with the captions that AddCaptionFields appends.
std::vector<TFieldDeclaration> ShowCurrentItemFields() {
    std::vector<TFieldDeclaration> fields = {
        {u"Item",
         TFieldKind::fkString,
         {},
         u"Name of the date dimension item that corresponds to the current date. The result is empty for non-date "
         u"dimensions."}};
    AddCaptionFields(fields);
    return fields;
}

void ShowCurrentItem(TDimension& dimension, TDataCommand& command) {
    // The request names no item, so the offset is the one value passed on.
    dimension.Items().ShowCurrentItem({.Offset = command.Integer(u"Offset")}, command);
}

}  // namespace

const TCommandDeclaration& ShowCurrentItemDeclaration() {
    // Offset may be given once at most and may be left out, whereas Show Offset Item marks it as
    // needed.
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Current Item", u"Dimension/Item", u"322221DF-C57E-409B-B072-40B11CAB8150",
                        u"Shows the date dimension item for the current date.",
                        {DimensionParameter(),
                         {u"Offset",
                          THttpCommandParameterKind::pkInteger,
                          {THttpCommandParameterProperty::ppUnique},
                          u"0",
                          nullptr,
                          u"Moves the date dimension items by the offset. The default value is '0'. For example the "
                          u"month '2022-02' with an offset of 5 becomes '2022-07'."}},
                        ShowCurrentItemFields(), OnDimension<TDimensionAccess::daRead, ShowCurrentItem>);
    return declaration;
}

}  // namespace molvex
