#include "api/commands/Dimension/Item/ItemCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunShowItem(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().ShowItem(command);
}

}  // namespace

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
        .Run = RunShowItem,
    };
    return declaration;
}

}  // namespace molvex
