/*
 * Declares the command that lists attributes and their values for a dimension, limited by the
 * requested names and a maximum of records.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "api/commands/ListingDeclarations.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void ShowItemAttributes(TDimension& dimension, TDataCommand& command) {
    // Texts takes every Attribute value of the request, so several attributes can be asked for at
    // once.
    const TShowItemAttributesOptions options{.Attributes = command.Texts(u"Attribute"),
                                             .MaxRecords = command.Integer(u"MaxRecords")};
    dimension.Items().ShowItemAttributes(options, command);
}

}  // namespace

const TCommandDeclaration& ShowItemAttributesDeclaration() {
    using FK = TFieldKind;
    using PK = THttpCommandParameterKind;
    // Show Attributes takes its parameters and its run from this object and points to it as well,
    // so a change to either here changes that command too.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Item Attributes", u"Dimension/Item", u"C1516706-E37E-48E3-9AD2-23D6F32490B1",
        u"Shows the attributes of a dimension item.",
        {{u"Attribute", PK::pkString, {}, nullptr, nullptr, u"Name of the attribute ([Attribute]), e.g. [Color]"},
         DimensionParameter(),
         MaxRecordsParameter()},
        {{u"Attribute", FK::fkString, {}, u"Name of the attribute."},
         {u"Value", FK::fkString, {}, u"Value of the attribute."}},
        OnDimension<TDimensionAccess::daRead, ShowItemAttributes>);
    return declaration;
}

}  // namespace molvex
