#include "api/commands/Dimension/Item/ItemCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunSetItemAttribute(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().SetItemAttribute(command);
}

}  // namespace

const TCommandDeclaration& SetItemAttributeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Set Item Attribute",
        .Group = u"Dimension/Item",
        .Id = u"2FF90609-6ADB-48FB-8567-8340D97F51F4",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Sets the attribute of an item. Other attributes are not deleted.",
        .Parameters =
            {{u"Attribute", THttpCommandParameterKind::pkString, {}, nullptr, nullptr, kItemParameterAttribute},
             DimensionParameter(),
             ItemListParameter()},
        .Run = RunSetItemAttribute,
    };
    return declaration;
}

}  // namespace molvex
