#include "api/commands/Dimension/Item/ItemCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunDeleteItem(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().DeleteItem(command);
}

}  // namespace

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
        .Run = RunDeleteItem,
    };
    return declaration;
}

}  // namespace molvex
