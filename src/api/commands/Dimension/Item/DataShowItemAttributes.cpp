#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/ListingDeclarations.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunShowItemAttributes(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().ShowItemAttributes(command);
}

}  // namespace

const TCommandDeclaration& ShowItemAttributesDeclaration() {
    using N = THttpCommandNeeded;
    using FK = TFieldKind;
    using PK = THttpCommandParameterKind;
    static const TCommandDeclaration declaration{
        .Name = u"Show Item Attributes",
        .Group = u"Dimension/Item",
        .Id = u"C1516706-E37E-48E3-9AD2-23D6F32490B1",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the attributes of a dimension item.",
        .Parameters =
            {{u"Attribute", PK::pkString, {}, nullptr, nullptr, u"Name of the attribute ([Attribute]), e.g. [Color]"},
             DimensionParameter(),
             MaxRecordsParameter()},
        .Fields = {{u"Attribute", FK::fkString, {}, u"Name of the attribute."},
                   {u"Value", FK::fkString, {}, u"Value of the attribute."}},
        .Run = RunShowItemAttributes,
    };
    return declaration;
}

}  // namespace molvex
