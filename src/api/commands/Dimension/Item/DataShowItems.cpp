/*
 * Declares the command that lists the items of a dimension; ForwardDimension ties it straight to
 * TItemList::ShowItems, so no run function reads options here.
 */
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

const TCommandDeclaration& ShowItemsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Items", u"Dimension/Item", u"DE7B6FA4-A379-448A-8C27-9716BC235634", u"Show the items of a dimension.",
        [] {
            // The list is completed in a lambda called on the spot, because the shared listing
            // parameters need one more entry before the static declaration is built. This happens
            // once, on the first call.
            std::vector<TParameterDeclaration> parameters = ObjectListingParameters<kItemKeyword>();
            parameters.push_back(
                {u"StartRecord",
                 THttpCommandParameterKind::pkInteger,
                 {THttpCommandParameterProperty::ppUnique},
                 u"0",
                 nullptr,
                 u"Record number where the output should start. The default value is '0', which means no start "
                 u"record. This is useful when a large number of records should be shown in multiple parts."});
            return parameters;
        }(),
        ItemFields(), ForwardDimension<TDimensionAccess::daRead, &TDimension::Items, &TItemList::ShowItems>);
    return declaration;
}

}  // namespace molvex
