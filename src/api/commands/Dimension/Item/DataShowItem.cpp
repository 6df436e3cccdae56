#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

const TCommandDeclaration& ShowItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Item",
        .Group = u"Dimension/Item",
        .Id = u"64D5DD8F-0666-442E-9C9F-DB6051528F0D",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows a dimension item.",
        .Parameters = {DimensionParameter(), ItemParameter()},
        .Fields = ItemFields(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daRead, &TDimension::Items, &TItemList::ShowItem>,
    };
    return declaration;
}

}  // namespace molvex
