#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

const TCommandDeclaration& DeleteItemDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Delete Item", u"Dimension/Item", u"F489A7B1-3EBD-4DEA-9F90-F6AECA937E45",
                         u"Deletes one or multiple dimension items. All dependent data will be deleted.",
                         {DimensionParameter(), ItemListParameter()},
                         ForwardDimension<TDimensionAccess::daChange, &TDimension::Items, &TItemList::DeleteItem>);
    return declaration;
}

}  // namespace molvex
