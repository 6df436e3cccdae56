/*
 * Declares the write command that empties trees of their sums and items through the dimension's
 * tree list, while the dimension itself keeps its items.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ClearTreeDeclaration() {
    // C++ guards the initialisation of a static local, so two threads making the first call
    // together still end up with one declaration.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Clear Tree", u"Dimension/Tree", u"DB38959E-04AE-4BE8-9AD5-34A516E7AC30",
        u"Delete all sums and removes all items from a tree. The items of the dimension are not deleted.",
        {DimensionParameter(), TreeListParameter()},
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Trees, &TTreeList::ClearTree>);
    return declaration;
}

}  // namespace molvex
