#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& DeleteTreeItemDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Delete Tree Item", u"Dimension/Tree", u"0C627A5E-20F2-46AD-831E-B336F4E5CDF0",
                         u"Removes one or multiple items from a tree. The item of the dimension is not deleted.",
                         {DimensionParameter(), ItemListParameter(), TreeParameter()},
                         OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, &TTree::DeleteTreeItem>);
    return declaration;
}

}  // namespace molvex
