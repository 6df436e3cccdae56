/*
 * Declares the write command that hangs dimension items under a sum of a tree; the local handler
 * turns the request texts into the tree's argument and answers with the records that come back.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunCreateTreeItem(TTree& tree, TDataCommand& command) {
    // Sum is read as one text but Item as a list, so one request with items 800000 and 800001 puts
    // both under the same parent. CreateTreeItem gets the output and finishes before AnswerRecords
    // starts.
    AnswerRecords(
        command, tree.CreateTreeItem({.Sum = command.Text(u"Sum"), .Items = command.Texts(u"Item")}, command.Output()));
}

}  // namespace

const TCommandDeclaration& CreateTreeItemDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Tree Item", u"Dimension/Tree", u"AEE2246B-8DA1-4A34-A65F-AD1F4A9E5CC3",
        u"Adds a dimension item to a tree sum.",
        {DimensionParameter(), ItemListParameter(),
         ObjectParameter(kSumParameterName,
                         u"Parent sum of the item ([Sum]). '<Top>' indicates the top level of the tree."),
         ObjectParameter(kTreeKeyword,
                         u"Adds an item to a tree ([Item].[Factor].[Invisible]), e.g. [800000].[1].[False].")},
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, RunCreateTreeItem>);
    return declaration;
}

}  // namespace molvex
