#include "api/commands/Dimension/Item/ItemCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunDeleteDimensionAttribute(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().DeleteDimensionAttribute(command);
}

}  // namespace

const TCommandDeclaration& DeleteDimensionAttributeDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Dimension Attribute",
        .Group = u"Dimension/Item",
        .Id = u"0649C3F1-43C2-4C3F-8E5F-1F85C5F4387C",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple attributes of the dimension.",
        .Parameters = {{u"Attribute", PK::pkString, {}, nullptr, nullptr, kItemParameterAttributeName},
                       DimensionParameter(),
                       {u"DeleteStandard",
                        PK::pkBoolean,
                        {THttpCommandParameterProperty::ppUnique},
                        u"False",
                        nullptr,
                        u"If 'True' the attribute is deleted from the standard attribute list. The default value is "
                        u"'False'."}},
        .Run = RunDeleteDimensionAttribute,
    };
    return declaration;
}

}  // namespace molvex
