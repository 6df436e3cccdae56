/*
 * Sets the entries of a subtree from texts in the command. The run gathers the name, the flags and
 * the entries, resolves the tree with write access and passes the options to its subtree list. The
 * tree must exist, while the subtree may be created on request.
 */
#include "api/commands/Dimension/SelectionDeclarations.h"
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/SubtreeImport.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunSetSubtreeItems(TDatabase& database, TDataCommand& command) {
    TSetSubtreeItemsOptions options;
    // The subtree stays a plain name, because CommandSubtree returns null for one it cannot find,
    // and Create could then never take effect.
    options.Subtree = command.Text(u"Subtree");
    options.Create = TextFlag(command, u"Create", options.Create);
    // Items and sums arrive here as one list of entries, whereas the command that sets tree items
    // keeps them in two.
    options.Entries = ReadSelectionEntries(command);
    if (!ReadSetItemsOptions(command, options)) return;
    // A null tree ends the run even with Create on, as that flag covers the subtree and not the
    // tree around it.
    if (TTree* tree = CommandObject<TDimensionAccess::daWrite, &TDimension::Trees>(database, command))
        tree->Subtrees().SetSubtreeItems(options, command);
}

std::vector<TParameterDeclaration> SetParameters() {
    using PK = THttpCommandParameterKind;
    // An Item text has up to 12 fields: in the example 1234 is the name, Product 1234 the first of
    // ten captions with nine left empty, and the last field holds two attributes joined by a
    // comma. A Sum text has no attribute field and stops at 11.
    return {
        SwitchParameter(u"Adjust", u"True", kTextParameterAdjust),
        SwitchParameter(u"Create", u"False",
                        u"If 'True' a non existing subtree will be created. The default value is 'False'."),
        DimensionParameter(),
        SetItemsEditItemsParameter(),
        SwitchParameter(u"EditSums", u"False",
                        u"The sum can include captions. If 'True', the captions are used to update the captions of "
                        u"corresponding sum elements in the tree. The default value is 'False'."),
        SetItemsFieldSeparatorParameter(),
        SwitchParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
        {u"Item",
         PK::pkString,
         {},
         nullptr,
         nullptr,
         u"Item with name, captions and attribute. Normally only name is used. The captions and attribute can be used "
         u"to edit the dimension item. The fields are separated by the 'FieldSeparator' char. A semicolon can be used "
         u"([Item];[Caption1];[Caption2];[Caption3];[Caption4];[Caption5];[Caption6];[Caption7];[Caption8];[Caption9];"
         u"[Caption10];[Attribute]), e.g. [1234];[Product 1234];[];[];[];[];[];[];[];[];[];[Size].[L],[Color].[Blue]"},
        SubtreeNameParameter(),
        {u"Sum",
         PK::pkString,
         {},
         nullptr,
         nullptr,
         u"Sum with name and captions. Normally only name is used. The captions can be used to edit the tree sum. The "
         u"fields are separated by the 'FieldSeparator' char. A semicolon can be used "
         u"([Item];[Caption1];[Caption2];[Caption3];[Caption4];[Caption5];[Caption6];[Caption7];[Caption8];[Caption9];"
         u"[Caption10]), e.g. [Europe];[Export to Europe];[];[];[];[];[];[];[];[];[]"},
        TreeParameter()};
}

}  // namespace

const TCommandDeclaration& SetSubtreeItemsDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Subtree Items", kSubtreeGroup, u"0C8651DE-F4BE-4FAD-B49E-2149C407C8DB",
                         u"Sets the items of a subtree.", SetParameters(), RunSetSubtreeItems);
    return declaration;
}

}  // namespace molvex
