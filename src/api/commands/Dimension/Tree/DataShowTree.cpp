#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowTreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Tree",
        .Group = u"Dimension/Tree",
        .Id = u"5F6662B0-1BA5-40FB-B76E-F10C33EEA784",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows a tree.",
        .Parameters = {DimensionParameter(), TreeParameter()},
        .Fields = TreeFields(),
        .RunDatabase = OnDimensionObject<TDimensionAccess::daRead, &TDimension::Trees, &TTreeList::ShowRecord>,
    };
    return declaration;
}

}  // namespace molvex
