#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "api/commands/ListingDeclarations.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void ShowItemAttributes(TDimension& dimension, TDataCommand& command) {
    const TShowItemAttributesOptions options{.Attributes = command.Texts(u"Attribute"),
                                             .MaxRecords = command.Integer(u"MaxRecords")};
    dimension.Items().ShowItemAttributes(options, command);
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
        .RunDatabase = OnDimension<TDimensionAccess::daRead, ShowItemAttributes>,
    };
    return declaration;
}

}  // namespace molvex
