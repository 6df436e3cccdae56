/*
 * Sets the items of a subtable from the Item and Sum lines of a request. RunSetSubtableItems
 * checks the write right on the table, gathers the request into one options object and leaves the
 * change to the subtable list. The subtable is passed on by name instead of being looked up here,
 * because it may not exist yet.
 */
#include "api/commands/Dimension/SelectionDeclarations.h"
#include "api/commands/Table/Subtable/SubtableCommands.h"
#include "model/subtables/SubtableImport.h"

namespace molvex {

namespace {

// The separator is read by the list once it knows the subtable.
void RunSetSubtableItems(TDatabase& database, TDataCommand& command) {
    TTable* table = CommandTable(database.Tables(), command, TTableAccess::taWrite);
    if (!table) return;
    TSetSubtableItemsOptions options;
    // CommandSubtable is not used as in the export: it refuses a name that is not found, which
    // would make Create useless.
    options.Subtable = command.Text(u"Subtable");
    // The option's own initial value is passed as the fallback for the flag.
    options.Create = TextFlag(command, u"Create", options.Create);
    options.Entries = ReadSelectionEntries(command);
    ReadSetItemsOptions(command, options);
    // The options must be complete by this call, since the list takes its settings from them.
    table->Subtables().SetSubtableItems(options, command);
}

// The parameters stand in name order, so Subtable comes before Sum and Table is last; a new one
// belongs at its place in that order. Item and Sum have no properties, so neither is needed and
// both may be repeated.
std::vector<TParameterDeclaration> SetParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    return {
        SwitchParameter(u"Create", u"False",
                        u"If 'True' a non existing subtable will be created. The default value is 'False'."),
        SetItemsEditItemsParameter(),
        SwitchParameter(u"EditSums", u"False",
                        u"The sum can include captions. If 'True', the captions are used to change the tree sum. The "
                        u"default value is 'False'."),
        SetItemsFieldSeparatorParameter(),
        SwitchParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
        {u"Item",
         PK::pkString,
         {},
         nullptr,
         nullptr,
         u"Item with dimension, Item, captions and attribute. Normally only dimension and item is used. The captions "
         u"and attribute can be used to edit the dimension item. The fields are separated by the 'FieldSeparator' "
         u"char. A semicolon can be used "
         u"([Dimension].[Item];[Caption1];[Caption2];[Caption3];[Caption4];[Caption5];[Caption6];[Caption7];[Caption8];"
         u"[Caption9];[Caption10];[Attribute]), e.g. "
         u"[Product].[1234];[Product 1234];[];[];[];[];[];[];[];[];[];[Size];[L],[Color].[Blue]"},
        SubtableNewParameter(),
        {u"Sum",
         PK::pkString,
         {},
         nullptr,
         nullptr,
         u"Tree sum with dimension, tree, sum and captions. Normally only dimension, tree and sum is used. The "
         u"captions "
         u"can be used to edit the tree sum. The fields are separated by the 'FieldSeparator' char. A semicolon can be "
         u"used "
         u"([Dimension].[Tree].[Sum];[Caption1];[Caption2];[Caption3];[Caption4];[Caption5];[Caption6];[Caption7];["
         u"Caption8];[Caption9];[Caption10]), e.g. [Product].[Export].[Europe];[Export to "
         u"Europe];[];[];[];[];[];[];[];[];[]"},
        TableStringParameter(u"Table", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, kTableParameterTable)};
}

}  // namespace

const TCommandDeclaration& SetSubtableItemsDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Subtable Items", kSubtableGroup, u"48D7D966-236B-4F87-9D40-2D6C5C3F5EF9",
                         u"Sets the items of a subtable.", SetParameters(), RunSetSubtableItems);
    return declaration;
}

}  // namespace molvex
