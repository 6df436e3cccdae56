/*
 * Shows each item of a tree together with its parent sums. The run reads two flags from the
 * command and leaves the output to the tree, which receives the command as well. The declared
 * field list is empty, as the fields are marked as dynamic.
 */
#include "api/commands/Dimension/Tree/UtilTreeCommand.h"
#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void ShowTreeHierarchy(const TTree& tree, TDataCommand& command) {
    const bool invisibles = InvisiblesShown(command);
    tree.ShowTreeHierarchy(command, invisibles, command.Bool(u"Unique"));
}

}  // namespace

const TCommandDeclaration& ShowTreeHierarchyDeclaration() {
    // CommandDeclaration is called directly, not through ReadDeclaration as in the other show
    // commands for trees, so that cpDynamicFields can be passed along with the read access.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ReadAccess(kDatabaseCommandNeeded, THttpCommandPropertySet{THttpCommandProperty::cpDynamicFields}),
        u"Show Tree Hierarchy", u"Dimension/Tree", u"A4642619-F2C7-4B9E-9B71-47D634553545",
        u"Shows the hierarchy of each tree item. It displays the item and the parent sums (name and factor).",
        [] {
            using PK = THttpCommandParameterKind;
            using PP = THttpCommandParameterProperty;
            // The lambda is called on the spot, which keeps the two short aliases local to this
            // parameter list.
            return std::vector<TParameterDeclaration>{
                DimensionParameter(),
                InvisiblesParameter(kTreeParameterInvisibles),
                TreeParameter(),
                {u"Unique",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"False",
                 nullptr,
                 u"An item can be associated with multiple sums. If 'True' only the first hierarchy of an item is "
                 u"shown. The default value is 'False'."}};
        }(),
        std::vector<TFieldDeclaration>{},
        OnDimensionObject<TDimensionAccess::daRead, &TDimension::Trees, ShowTreeHierarchy>);
    return declaration;
}

}  // namespace molvex
