#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& EditTreeSumDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Tree Sum",
        .Group = u"Dimension/Tree",
        .Id = u"2C04AFF2-FFBF-4127-8598-666E7A2BB795",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Edits a tree sum.",
        .Parameters = TreeSumParameters(true),
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, &TTree::EditTreeSum>,
    };
    return declaration;
}

}  // namespace molvex
