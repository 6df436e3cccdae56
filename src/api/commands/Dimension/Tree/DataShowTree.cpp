/*
 * Shows the record of one tree through a read command bound to ShowRecord of the tree list. The
 * fields come from TreeFields, which the listing of trees declares too, so both describe a tree
 * alike.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowTreeDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Tree", u"Dimension/Tree", u"5F6662B0-1BA5-40FB-B76E-F10C33EEA784", u"Shows a tree.",
                        {DimensionParameter(), TreeParameter()}, TreeFields(),
                        OnDimensionObject<TDimensionAccess::daRead, &TDimension::Trees, &TTreeList::ShowRecord>);
    return declaration;
}

}  // namespace molvex
