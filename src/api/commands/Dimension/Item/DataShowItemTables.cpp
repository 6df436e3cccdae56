/*
 * Declares the command that shows for items the tables they are used in; the run collects the
 * options and TItemList::ShowItemTables does the search.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void ShowItemTables(TDimension& dimension, TDataCommand& command) {
    // Only the items are read here; the settings for the tables come from TablesOptions, which
    // gets the whole command.
    dimension.Items().ShowItemTables({.Items = command.Texts(u"Item"), .Tables = TablesOptions(command)}, command);
}

}  // namespace

// Nulls is documented as it works: only "False" hides the unused items, so listing them is the
// default.
const TCommandDeclaration& ShowItemTablesDeclaration() {
    // The parameter that filters is named Table, while the field that lists the result is Tables.
    // ItemUseFields puts that field last, behind the item record.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Item Tables", u"Dimension/Item", u"98F70871-D6F4-4BF4-8779-2E109DBCF9FB",
        u"Shows the tables where a dimension item is used.",
        ItemUseParameters(
            u"If 'True' the tables are shown with brackets, e.g. [Turnover],[Costs]. The default value is "
            u"'False'",
            u"If 'False' items are hidden that are not used in any table. The default value is 'True'.", u"Table",
            u"Name of the table ([Table])."),
        ItemUseFields(u"Tables", u"List of the tables where the dimension item is used."),
        OnDimension<TDimensionAccess::daRead, ShowItemTables>);
    return declaration;
}

}  // namespace molvex
