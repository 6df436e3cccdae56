#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

std::vector<TFieldDeclaration> ShowItemTablesFields() {
    std::vector<TFieldDeclaration> fields = ItemFields();
    fields.push_back({u"Tables", TFieldKind::fkString, {}, u"List of the tables where the dimension item is used."});
    return fields;
}

void ShowItemTables(TDimension& dimension, TDataCommand& command) {
    dimension.Items().ShowItemTables(TablesOptions(command), command);
}

}  // namespace

// Nulls is documented as it works: only "False" hides the unused items, so listing them is the
// default.
const TCommandDeclaration& ShowItemTablesDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Show Item Tables",
        .Group = u"Dimension/Item",
        .Id = u"98F70871-D6F4-4BF4-8779-2E109DBCF9FB",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the tables where a dimension item is used.",
        .Parameters = {{u"Brackets",
                        PK::pkBoolean,
                        {PP::ppUnique},
                        u"False",
                        nullptr,
                        u"If 'True' the tables are shown with brackets, e.g. [Turnover],[Costs]. The default value is "
                        u"'False'"},
                       DimensionParameter(),
                       {u"Item", PK::pkString, {PP::ppUpper}, nullptr, nullptr, kItemParameterItem},
                       {u"Nulls",
                        PK::pkBoolean,
                        {PP::ppUnique},
                        u"True",
                        nullptr,
                        u"If 'False' items are hidden that are not used in any table. The default value is 'True'."},
                       {u"Table", PK::pkString, {PP::ppUpper}, nullptr, nullptr, u"Name of the table ([Table])."}},
        .Fields = ShowItemTablesFields(),
        .RunDatabase = OnDimension<TDimensionAccess::daRead, ShowItemTables>,
    };
    return declaration;
}

}  // namespace molvex
