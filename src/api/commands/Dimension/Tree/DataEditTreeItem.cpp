/*
 * Edits items of one tree through a write command: the tree is resolved first, then its texts are
 * applied by the tree itself.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunEditTreeItem(TTree& tree, TDataCommand& command) {
    // Item is declared as a list, so its texts go to the tree together in one call, and the result
    // of that call becomes the reply through AnswerRecords.
    AnswerRecords(command, tree.EditTreeItem({.Items = command.Texts(u"Item")}, command.Output()));
}

}  // namespace

const TCommandDeclaration& EditTreeItemDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Tree Item", u"Dimension/Tree", u"C9A18D4B-375E-47E4-B01E-23CFA1C06351", u"Edits a tree item.",
        {DimensionParameter(),
         ObjectListParameter(kItemParameterName,
                             u"Edits an item of a tree ([Item].[Factor].[Invisible]), e.g. [800000].[1].[False]."),
         TreeParameter()},
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, RunEditTreeItem>);
    return declaration;
}

}  // namespace molvex
