#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& DeleteTreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Tree",
        .Group = u"Dimension/Tree",
        .Id = u"DF0B97D1-49AA-4CC3-9A49-E08AC57ACCC7",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple trees. The item of the dimension is not deleted.",
        .Parameters = {DimensionParameter(), TreeListParameter()},
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Trees, &TTreeList::DeleteTree>,
    };
    return declaration;
}

}  // namespace molvex
