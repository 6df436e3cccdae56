#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& DeleteSubtreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Subtree",
        .Group = kSubtreeGroup,
        .Id = u"E360387C-5724-4EB4-8807-392BF5312913",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple subtrees.",
        .Parameters = {DimensionParameter(), SubtreeListParameter(), TreeParameter()},
        .RunDatabase = OnSubtrees<TDimensionAccess::daWrite, &TSubtreeList::DeleteSubtree>,
    };
    return declaration;
}

}  // namespace molvex
