/*
 * Declares the command that deletes attributes from a dimension. The handler passes the attribute
 * names and the DeleteStandard switch to the dimension's item list and reports the count it
 * returns as Records. It runs with daChange access, like the commands that create items.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void DeleteDimensionAttribute(TDimension& dimension, TDataCommand& command) {
    command.Guarded(u"EECE1539-3D33-4708-922D-6568843E68C8", [&] {
        const TDeleteDimensionAttributeOptions options{.Attributes = command.Texts(u"Attribute"),
                                                       .DeleteStandard = command.Bool(u"DeleteStandard")};
        // The deletion happens inside this argument, so the statistic line cannot be dropped
        // without losing the work itself. The result is only a count and is not tested: a count of
        // 0 is reported and still followed by Ok.
        command.Statistic().Value(u"Records", dimension.Items().DeleteDimensionAttribute(options));
        command.Output().Ok();
    });
}

}  // namespace

const TCommandDeclaration& DeleteDimensionAttributeDeclaration() {
    using PK = THttpCommandParameterKind;
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Delete Dimension Attribute", u"Dimension/Item", u"0649C3F1-43C2-4C3F-8E5F-1F85C5F4387C",
                         u"Deletes one or multiple attributes of the dimension.",
                         {{u"Attribute", PK::pkString, {}, nullptr, nullptr, kItemParameterAttributeName},
                          DimensionParameter(),
                          {u"DeleteStandard",
                           PK::pkBoolean,
                           {THttpCommandParameterProperty::ppUnique},
                           u"False",
                           nullptr,
                           u"If 'True' the attribute is deleted from the standard attribute list. The default value is "
                           u"'False'."}},
                         OnDimension<TDimensionAccess::daChange, DeleteDimensionAttribute>);
    return declaration;
}

}  // namespace molvex
