/*
 * Lists the subtrees of a tree, with the same fields that the show command for one subtree
 * declares.
 */
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowSubtreesDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Subtrees", kSubtreeGroup, u"A903D08C-4993-4E89-B822-4220FF2F8532", u"Shows the subtrees.",
        [] {
            std::vector<TParameterDeclaration> parameters = ObjectListingParameters<kSubtreeKeyword>();
            // The shared listing parameters are built from the subtree keyword alone, so the tree
            // has to be added; OnSubtrees needs it to find the list.
            parameters.push_back(TreeParameter());
            return parameters;
        }(),
        SubtreeFields(), OnSubtrees<TDimensionAccess::daRead, &TSubtreeList::ShowList>);
    return declaration;
}

}  // namespace molvex
