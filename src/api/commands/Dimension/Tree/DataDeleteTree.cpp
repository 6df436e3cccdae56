/*
 * Declares the write command that removes whole trees from a dimension's tree list; the dimension
 * keeps its items, and one request can name several trees.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& DeleteTreeDeclaration() {
    // Callers share this one object by reference, so its address is the same on each call.
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Delete Tree", u"Dimension/Tree", u"DF0B97D1-49AA-4CC3-9A49-E08AC57ACCC7",
                         u"Deletes one or multiple trees. The item of the dimension is not deleted.",
                         {DimensionParameter(), TreeListParameter()},
                         ForwardDimension<TDimensionAccess::daWrite, &TDimension::Trees, &TTreeList::DeleteTree>);
    return declaration;
}

}  // namespace molvex
