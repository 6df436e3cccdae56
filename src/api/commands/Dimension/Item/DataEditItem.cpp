/*
 * Declares the command that edits one item; it has no run function of its own, since
 * ForwardDimension gets the accessor and the member function to call.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

const TCommandDeclaration& EditItemDeclaration() {
    // True turns the Item parameter into that of an edit and adds the new name.
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Edit Item", u"Dimension/Item", u"B8554382-D436-468F-A022-62003165A0BC",
                         u"Edits a dimension item.", ItemParameters(true), &ShowItemDeclaration(),
                         ForwardDimension<TDimensionAccess::daWrite, &TDimension::Items, &TItemList::EditItem>);
    return declaration;
}

}  // namespace molvex
