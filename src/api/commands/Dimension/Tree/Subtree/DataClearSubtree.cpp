#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ClearSubtreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Clear Subtree",
        .Group = kSubtreeGroup,
        .Id = u"3D95D125-27B2-4E61-BA5E-2202D87DC7E3",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description =
            u"Removes all items and sums from a subtree. The items of the dimension of the sums of the tree are not "
            u"deleted.",
        .Parameters = {DimensionParameter(), SubtreeListParameter(), TreeParameter()},
        .RunDatabase = OnSubtrees<TDimensionAccess::daWrite, &TSubtreeList::ClearSubtree>,
    };
    return declaration;
}

}  // namespace molvex
