/*
 * Declares the write command that takes items out of one tree while the dimension keeps them; the
 * local handler passes the item texts to the tree and answers with the records it returns.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunDeleteTreeItem(TTree& tree, TDataCommand& command) {
    // Only Items is named in the argument, so its other members, if any, keep their defaults: the
    // request names no parent sum to narrow the removal.
    AnswerRecords(command, tree.DeleteTreeItem({.Items = command.Texts(u"Item")}, command.Output()));
}

}  // namespace

const TCommandDeclaration& DeleteTreeItemDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Delete Tree Item", u"Dimension/Tree", u"0C627A5E-20F2-46AD-831E-B336F4E5CDF0",
                         u"Removes one or multiple items from a tree. The item of the dimension is not deleted.",
                         {DimensionParameter(), ItemListParameter(), TreeParameter()},
                         OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, RunDeleteTreeItem>);
    return declaration;
}

}  // namespace molvex
