/*
 * Declares the write command that deletes sums from one tree; the local handler passes the sum
 * texts to the tree and answers with the records it returns.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunDeleteTreeSum(TTree& tree, TDataCommand& command) {
    // Sum is a list here, unlike the single parent text of Create Tree Item, so one request can
    // delete several sums, and they reach the tree in one call.
    AnswerRecords(command, tree.DeleteTreeSum(command.Texts(u"Sum"), command.Output()));
}

}  // namespace

const TCommandDeclaration& DeleteTreeSumDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Tree Sum", u"Dimension/Tree", u"56678C00-909E-4DB2-BAD7-D127B76A6F2F",
        u"Deletes one or multiple sums of a tree.",
        {DimensionParameter(), ObjectListParameter(kSumParameterName, kTreeParameterSum), TreeParameter()},
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, RunDeleteTreeSum>);
    return declaration;
}

}  // namespace molvex
