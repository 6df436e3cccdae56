/*
 * Declares the write command that rebuilds trees from the Builder property of their sums, passing
 * the request on to the tree list of the addressed dimension.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& BuildTreeDeclaration() {
    // A static local is built once, on the first call, so the returned reference stays valid for
    // later callers.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Build Tree", u"Dimension/Tree", u"8C3FCA85-9F2E-44ED-A326-8991A99A9063",
        u"Rebuilds a tree, using the 'Builder' property of the tree sums.", {DimensionParameter(), TreeListParameter()},
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Trees, &TTreeList::BuildTree>);
    return declaration;
}

}  // namespace molvex
