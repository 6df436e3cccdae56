#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowTreeHierarchyDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Tree Hierarchy",
        .Group = u"Dimension/Tree",
        .Id = u"A4642619-F2C7-4B9E-9B71-47D634553545",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpDynamicFields},
        .Description =
            u"Shows the hierarchy of each tree item. It displays the item and the parent sums (name and factor).",
        .Parameters =
            [] {
                using PK = THttpCommandParameterKind;
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    DimensionParameter(),
                    {u"Invisibles", PK::pkBoolean, {PP::ppUnique}, u"True", nullptr, kTreeParameterInvisibles},
                    TreeParameter(),
                    {u"Unique",
                     PK::pkBoolean,
                     {PP::ppUnique},
                     u"False",
                     nullptr,
                     u"An item can be associated with multiple sums. If 'True' only the first hierarchy of an item is "
                     u"shown. The default value is 'False'."}};
            }(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daRead, &TDimension::Trees, &TTreeList::ShowTreeHierarchy>,
    };
    return declaration;
}

}  // namespace molvex
