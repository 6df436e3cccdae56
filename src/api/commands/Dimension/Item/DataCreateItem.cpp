#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

const TCommandDeclaration& CreateItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Item",
        .Group = u"Dimension/Item",
        .Id = u"DACF7C3B-209B-458C-8E99-C58F51AFED1D",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Creates a dimension item.",
        .Parameters = ItemParameters(false),
        .FieldsOf = &ShowItemDeclaration(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daChange, &TDimension::Items, &TItemList::CreateItem>,
    };
    return declaration;
}

}  // namespace molvex
