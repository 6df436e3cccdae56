#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

const TCommandDeclaration& EditItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Item",
        .Group = u"Dimension/Item",
        .Id = u"B8554382-D436-468F-A022-62003165A0BC",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Edits a dimension item.",
        .Parameters = ItemParameters(true),
        .FieldsOf = &ShowItemDeclaration(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Items, &TItemList::EditItem>,
    };
    return declaration;
}

}  // namespace molvex
