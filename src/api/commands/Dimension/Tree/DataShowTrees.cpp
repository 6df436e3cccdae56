/*
 * Lists the trees of a dimension through a read command. It works on the tree list and not on one
 * tree, so the run uses ForwardDimension where the commands on a single tree use
 * OnDimensionObject.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowTreesDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Trees", u"Dimension/Tree", u"6AC58C8A-B06E-4926-867B-CD46B398787A", u"Shows the trees.",
                        ObjectListingParameters<kTreeKeyword>(), TreeFields(),
                        ForwardDimension<TDimensionAccess::daRead, &TDimension::Trees, &TTreeList::ShowList>);
    return declaration;
}

}  // namespace molvex
