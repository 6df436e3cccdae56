/*
 * Shows one item or sum of a tree, both named through the same parameter. ShowNamed ties
 * ShowTreeItem to kItemParameterName, the constant that also declares the parameter, so the
 * declared name and the name read at run time cannot drift apart.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowTreeItemDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Tree Item", u"Dimension/Tree", u"AC449E29-8363-4508-AEA2-C8156177708A", u"Shows a tree item.",
        {DimensionParameter(), ObjectParameter(kItemParameterName, u"Item or sum ([Item] or [Sum])."), TreeParameter()},
        TreeRowFields(false, true),
        OnDimensionObject<TDimensionAccess::daRead, &TDimension::Trees,
                          ShowNamed<&TTree::ShowTreeItem, kItemParameterName>>);
    return declaration;
}

}  // namespace molvex
