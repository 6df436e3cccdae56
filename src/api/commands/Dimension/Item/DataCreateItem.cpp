/*
 * Declares the command that creates one dimension item. It asks for daChange access, passes
 * ItemParameters(false) for its parameters and binds TItemList::CreateItem; the Show Item
 * declaration is handed over with it.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

const TCommandDeclaration& CreateItemDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Create Item", u"Dimension/Item", u"DACF7C3B-209B-458C-8E99-C58F51AFED1D",
                         u"Creates a dimension item.", ItemParameters(false), &ShowItemDeclaration(),
                         ForwardDimension<TDimensionAccess::daChange, &TDimension::Items, &TItemList::CreateItem>);
    return declaration;
}

}  // namespace molvex
