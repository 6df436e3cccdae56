#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ClearTreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Clear Tree",
        .Group = u"Dimension/Tree",
        .Id = u"DB38959E-04AE-4BE8-9AD5-34A516E7AC30",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description =
            u"Delete all sums and removes all items from a tree. The items of the dimension are not deleted.",
        .Parameters = {DimensionParameter(), TreeListParameter()},
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Trees, &TTreeList::ClearTree>,
    };
    return declaration;
}

}  // namespace molvex
