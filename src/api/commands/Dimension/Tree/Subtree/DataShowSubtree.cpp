#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowSubtreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Subtree",
        .Group = kSubtreeGroup,
        .Id = u"40994DE5-C8D5-481B-8C3B-740BBBA15F2B",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows a subtree.",
        .Parameters = {DimensionParameter(), SubtreeParameter(), TreeParameter()},
        .Fields = SubtreeFields(),
        .RunDatabase = OnSubtree<TDimensionAccess::daRead, &TSubtreeList::ShowRecord>,
    };
    return declaration;
}

}  // namespace molvex
