#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowTreeItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Tree Item",
        .Group = u"Dimension/Tree",
        .Id = u"AC449E29-8363-4508-AEA2-C8156177708A",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows a tree item.",
        .Parameters = {DimensionParameter(),
                       {u"Item",
                        THttpCommandParameterKind::pkString,
                        {THttpCommandParameterProperty::ppBrackets, THttpCommandParameterProperty::ppNeeded,
                         THttpCommandParameterProperty::ppUnique, THttpCommandParameterProperty::ppUpper},
                        nullptr,
                        nullptr,
                        u"Item or sum ([Item] or [Sum])."},
                       TreeParameter()},
        .Fields = TreeRowFields(false, true),
        .RunDatabase = OnDimensionObject<TDimensionAccess::daRead, &TDimension::Trees,
                                         ShowNamed<&TTree::ShowTreeItem, kItemParameterName>>,
    };
    return declaration;
}

}  // namespace molvex
