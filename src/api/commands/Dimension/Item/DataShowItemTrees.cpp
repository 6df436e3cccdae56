#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

void ShowItemTrees(TDimension& dimension, TDataCommand& command) {
    TItemTreesOptions options{
        .Items = command.Texts(u"Item"), .Brackets = command.Bool(u"Brackets"), .Nulls = command.Bool(u"Nulls")};
    // Without a Tree parameter every tree of the dimension is looked in.
    if (command.Given(u"Tree")) options.Trees = command.Texts(u"Tree");
    dimension.Items().ShowItemTrees(options, command);
}

}  // namespace

// Nulls is documented as it works, as "Show Item Tables" documents it: only "False" hides the items
// no tree holds, so listing them is the default.
const TCommandDeclaration& ShowItemTreesDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Item Trees", u"Dimension/Item", u"E7DE43A8-2E4B-461B-9B9E-84CE2C789E92",
        u"Shows the trees where a dimension item is used.",
        ItemUseParameters(
            u"If 'True' the trees are shown with brackets, e.g. [Products], [Region]. The default value is "
            u"'False'",
            u"If 'False' items are hidden that are not used in any tree. The default value is 'True'.", u"Tree",
            kTreeParameterTree),
        ItemUseFields(u"Trees", u"List of the trees where the dimension item is used."),
        OnDimension<TDimensionAccess::daRead, ShowItemTrees>);
    return declaration;
}

}  // namespace molvex
