#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "api/commands/ListingDeclarations.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

const TCommandDeclaration& ShowItemsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Items",
        .Group = u"Dimension/Item",
        .Id = u"DE7B6FA4-A379-448A-8C27-9716BC235634",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Show the items of a dimension.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = ListingParameters(
                    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [Item]/[Name], "
                    u"[Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], "
                    u"[Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. "
                    u"[Caption1].[Ascending]");
                parameters.insert(parameters.begin(), DimensionParameter());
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
        .Fields = ItemFields(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daRead, &TDimension::Items, &TItemList::ShowItems>,
    };
    return declaration;
}

}  // namespace molvex
