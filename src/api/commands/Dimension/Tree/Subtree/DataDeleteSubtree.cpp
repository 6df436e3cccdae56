/*
 * Deletes one or more subtrees of a tree. The run resolves the tree with write access and leaves
 * the list of names in the command for DeleteSubtree; without a tree, nothing is deleted.
 */
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& DeleteSubtreeDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Subtree", kSubtreeGroup, u"E360387C-5724-4EB4-8807-392BF5312913", u"Deletes one or multiple subtrees.",
        {DimensionParameter(), SubtreeListParameter(), TreeParameter()},
        OnSubtrees<TDimensionAccess::daWrite, &TSubtreeList::DeleteSubtree>);
    return declaration;
}

}  // namespace molvex
