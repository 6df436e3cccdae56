#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

const TCommandDeclaration& DeleteItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Item",
        .Group = u"Dimension/Item",
        .Id = u"F489A7B1-3EBD-4DEA-9F90-F6AECA937E45",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple dimension items. All dependent data will be deleted.",
        .Parameters = {DimensionParameter(), ItemListParameter()},
        .RunDatabase = ForwardDimension<TDimensionAccess::daChange, &TDimension::Items, &TItemList::DeleteItem>,
    };
    return declaration;
}

}  // namespace molvex
