/*
 * Copies a subtree through the subtree list of the named tree. The show declaration is passed by
 * address, which is sound because it is a static of its function and outlives the call that
 * returns it.
 */
#include "api/commands/CopyDeclarations.h"
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& CopySubtreeDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Copy Subtree", kSubtreeGroup, u"59E4E6AE-1F55-43DE-9716-E4E97C7FF2DA", u"Copies a subtree.",
                         {CopyParameter(), DimensionParameter(), SubtreeParameter(), TreeParameter()},
                         &ShowSubtreeDeclaration(), OnSubtrees<TDimensionAccess::daWrite, &TSubtreeList::CopySubtree>);
    return declaration;
}

}  // namespace molvex
