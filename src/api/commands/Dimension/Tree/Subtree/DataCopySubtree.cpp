#include "api/commands/CopyDeclarations.h"
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& CopySubtreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Copy Subtree",
        .Group = kSubtreeGroup,
        .Id = u"59E4E6AE-1F55-43DE-9716-E4E97C7FF2DA",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Copies a subtree.",
        .Parameters = {CopyParameter(), DimensionParameter(), SubtreeParameter(), TreeParameter()},
        .FieldsOf = &ShowSubtreeDeclaration(),
        .RunDatabase = OnSubtrees<TDimensionAccess::daWrite, &TSubtreeList::CopySubtree>,
    };
    return declaration;
}

}  // namespace molvex
