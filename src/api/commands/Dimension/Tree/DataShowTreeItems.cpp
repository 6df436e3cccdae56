/*
 * Lists the items and sums of a tree, or of one of its subtrees. The run reads the filters from
 * the command and picks one of two ShowTreeItems overloads of the tree, depending on the Subtree
 * text.
 */
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/Tree/UtilTreeCommand.h"
#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Subtree.h"
#include "model/trees/SubtreeList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

// A Subtree given (and not blank) lists that subtree of the tree in place of the whole tree.
void ShowTreeItems(const TTree& tree, TDataCommand& command) {
    const bool invisibles = InvisiblesShown(command);
    const TString name = command.Text(u"Subtree");
    // Only the test trims the text: a Subtree of three spaces counts as blank and lists the whole
    // tree, while a name goes to the lookup as given.
    if (StrTrimView(name).empty()) {
        // Level is read on this path alone, so it has no effect on the listing of a subtree.
        tree.ShowTreeItems(command, command.Integer(u"Level"), command.Bool(u"SumsOnly"), invisibles, nullptr);
        return;
    }
    const auto* subtree = tree.Subtrees().FindName(name);
    // An unknown name is an error and does not fall back to the whole tree; the name is returned
    // with the message.
    if (!subtree) {
        command.Output().Error(u"Subtree not found.");
        command.Output().Value(u"Subtree", name);
        return;
    }
    tree.ShowTreeItems(command, *subtree, command.Bool(u"SumsOnly"), invisibles);
}

}  // namespace

const TCommandDeclaration& ShowTreeItemsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Tree Items", u"Dimension/Tree", u"3E6BFA32-F3C2-4C1C-AF04-BA6C7BD62606",
        u"Shows the dimension items and sums of a tree.",
        [] {
            using PK = THttpCommandParameterKind;
            using PP = THttpCommandParameterProperty;
            // The vector type is spelled out because a lambda cannot deduce its return type from a
            // bare braced list.
            return std::vector<TParameterDeclaration>{
                DimensionParameter(),
                InvisiblesParameter(kTreeParameterInvisibles),
                {u"Level",
                 PK::pkInteger,
                 {PP::ppUnique},
                 u"0",
                 nullptr,
                 u"Max level to be shown. If it is '0' all levels are shown. The default value is '0'."},
                SumsOnlyParameter(),
                ShownSubtreeParameter(),
                TreeParameter()};
        }(),
        TreeRowFields(true, false), OnDimensionObject<TDimensionAccess::daRead, &TDimension::Trees, ShowTreeItems>);
    return declaration;
}

}  // namespace molvex
