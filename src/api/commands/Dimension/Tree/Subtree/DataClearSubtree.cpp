/*
 * Empties subtrees through a write command. OnSubtrees resolves only the tree and passes its
 * subtree list with the command to ClearSubtree, so finding the named subtrees is left to that
 * method.
 */
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ClearSubtreeDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Clear Subtree", kSubtreeGroup, u"3D95D125-27B2-4E61-BA5E-2202D87DC7E3",
        u"Removes all items and sums from a subtree. The items of the dimension of the sums of the tree are not "
        u"deleted.",
        {DimensionParameter(), SubtreeListParameter(), TreeParameter()},
        OnSubtrees<TDimensionAccess::daWrite, &TSubtreeList::ClearSubtree>);
    return declaration;
}

}  // namespace molvex
