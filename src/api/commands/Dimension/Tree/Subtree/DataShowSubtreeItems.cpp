/*
 * Lists the entries of one subtree. OnSubtree resolves the subtree with read access and calls the
 * local function, which reads the SumsOnly flag and leaves the listing to the subtree.
 */
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void ShowSubtreeItems(const TSubtree& subtree, TDataCommand& command) {
    subtree.ShowSubtreeItems(command, command.Bool(u"SumsOnly"));
}

}  // namespace

const TCommandDeclaration& ShowSubtreeItemsDeclaration() {
    using FK = TFieldKind;
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Subtree Items", kSubtreeGroup, u"2AE78378-5E8E-463E-B610-E9B0EFA2B52E", u"Shows the subtree items.",
        {DimensionParameter(), SubtreeParameter(), SumsOnlyParameter(), TreeParameter()},
        [] {
            std::vector<TFieldDeclaration> fields = {
                {u"Type", FK::fkString, {}, u"Type of the subtree item: Item or Sum."},
                {u"Name", FK::fkString, {}, u"Name of the subtree item."}};
            // The caption fields are added to the vector at this point, between Name and
            // Attributes. The order of these steps is the declared order of the fields, so moving
            // the call would move the captions.
            AddCaptionFields(fields);
            fields.push_back({u"Attributes",
                              FK::fkString,
                              {},
                              u"If 'Type' is 'Item', it contains a list of the attributes of the dimension item."});
            return fields;
        }(),
        OnSubtree<TDimensionAccess::daRead, ShowSubtreeItems>);
    return declaration;
}

}  // namespace molvex
