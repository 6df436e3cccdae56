#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& CreateTreeSumDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Tree Sum",
        .Group = u"Dimension/Tree",
        .Id = u"DCBCBAFF-FC54-4174-930B-377A85F48FFD",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Creates a tree sum.",
        .Parameters = TreeSumParameters(false),
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, &TTree::CreateTreeSum>,
    };
    return declaration;
}

}  // namespace molvex
