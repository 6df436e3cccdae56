#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& DeleteTreeItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Tree Item",
        .Group = u"Dimension/Tree",
        .Id = u"0C627A5E-20F2-46AD-831E-B336F4E5CDF0",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Removes one or multiple items from a tree. The item of the dimension is not deleted.",
        .Parameters = {DimensionParameter(), ItemListParameter(), TreeParameter()},
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, &TTree::DeleteTreeItem>,
    };
    return declaration;
}

}  // namespace molvex
