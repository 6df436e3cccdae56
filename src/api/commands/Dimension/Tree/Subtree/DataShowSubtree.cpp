/*
 * Shows the record of one subtree. OnSubtree resolves it first, so ShowRecord runs only for a
 * subtree that was found. The copy, create and edit commands for subtrees refer to this
 * declaration.
 */
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowSubtreeDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Subtree", kSubtreeGroup, u"40994DE5-C8D5-481B-8C3B-740BBBA15F2B", u"Shows a subtree.",
                        {DimensionParameter(), SubtreeParameter(), TreeParameter()}, SubtreeFields(),
                        OnSubtree<TDimensionAccess::daRead, &TSubtreeList::ShowRecord>);
    return declaration;
}

}  // namespace molvex
