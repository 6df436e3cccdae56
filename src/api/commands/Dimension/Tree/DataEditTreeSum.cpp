/*
 * Edits a sum of a tree through a write command. It needs no run function of its own, because
 * EditTreeSum of the tree is bound directly as the operation on the resolved object.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& EditTreeSumDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Tree Sum", u"Dimension/Tree", u"2C04AFF2-FFBF-4127-8598-666E7A2BB795", u"Edits a tree sum.",
        TreeSumParameters(true), OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, &TTree::EditTreeSum>);
    return declaration;
}

}  // namespace molvex
