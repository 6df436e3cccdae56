/*
 * Declares the write command that adds a sum to a tree, with its parameters coming from a shared
 * helper instead of a list written out here.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& CreateTreeSumDeclaration() {
    // The handler is the TTree member itself, so no local function unpacks the request or answers
    // with records, as Create Tree Item does.
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Create Tree Sum", u"Dimension/Tree", u"DCBCBAFF-FC54-4174-930B-377A85F48FFD",
                         u"Creates a tree sum.", TreeSumParameters(false),
                         OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, &TTree::CreateTreeSum>);
    return declaration;
}

}  // namespace molvex
