/*
 * Sets the items of a tree from texts carried by the command itself, not from a file. The run
 * gathers the tree name, the flags and the texts in one options object, then resolves the
 * dimension with write access and passes everything to its tree list. The tree is not resolved on
 * the way, because it may still have to be created.
 */
#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeImport.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunSetTreeItems(TDatabase& database, TDataCommand& command) {
    TSetTreeItemsOptions options;
    // The tree stays a plain name here. With Create on it may not exist yet, and an ordinary
    // lookup, as the import does it, would find nothing.
    options.Tree = command.Text(u"Tree");
    // The option's own initial value is handed over as the fallback, so no second literal is
    // needed here.
    options.Create = TextFlag(command, u"Create", options.Create);
    // Sums and items are read as two separate lists, so the order between a Sum and an Item in the
    // command is not carried over.
    options.Sums = command.Texts(u"Sum");
    options.Items = command.Texts(u"Item");
    // The shared options are the last check before the dimension is resolved; a refusal here
    // leaves the tree untouched.
    if (!ReadSetItemsOptions(command, options)) return;
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, TDimensionAccess::daWrite))
        dimension->Trees().SetTreeItems(options, command);
}

}  // namespace

const TCommandDeclaration& SetTreeItemsDeclaration() {
    using PK = THttpCommandParameterKind;
    // In the Item example, Profit is the parent, 1234 the name and Product 1234 the first of ten
    // captions, with nine left empty. One field then holds two attributes joined by a comma,
    // followed by factor 1, False for invisible and three empty fields for KPI, builder function
    // and builder sort.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Tree Items", u"Dimension/Tree", u"5504654B-91C0-48DB-88E6-ADB4660D7756", u"Sets the items of a tree.",
        {SwitchParameter(u"Adjust", u"True", kTextParameterAdjust),
         SwitchParameter(u"Create", u"False",
                         u"If 'True' a non existing tree will be created. The default value is 'False'."),
         SetItemsCreateItemsParameter(),
         DimensionParameter(),
         SwitchParameter(u"EditItems", u"False",
                         u"The item can include captions and attributes. If 'True', the captions and attributes "
                         u"are used to update captions and attributes of the corresponding dimension items. The "
                         u"default value is 'False'."),
         SetItemsFieldSeparatorParameter(),
         SwitchParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
         {u"Item",
          PK::pkText,
          {},
          nullptr,
          nullptr,
          u"Item with parent, name, captions, attribute, factor, invisible, KPI, builder function and builder "
          u"sort. The fields are separated by the 'FieldSeparator' char. A semicolon can be used "
          u"([Parent];[Item];[Caption1];[Caption2];[Caption3];[Caption4];[Caption5];[Caption6];[Caption7];["
          u"Caption8];"
          u"[Caption9];[Caption10];[Attribute]), e.g. "
          u"[Profit];[1234];[Product 1234];[];[];[];[];[];[];[];[];[];[Size].[L],[Color].[Blue];[1];[False];;;"},
         {u"Sum",
          PK::pkText,
          {},
          nullptr,
          nullptr,
          u"Sum with parent, name, factor, captions, attribute, factor, invisible, KPI, builder function and "
          u"builder sort. The fields are separated by the 'FieldSeparator' char. A semicolon can be used "
          u"([Parent];[Item];[Caption1];[Caption2];[Caption3];[Caption4];[Caption5];[Caption6];[Caption7];["
          u"Caption8];"
          u"[Caption9];[Caption10];[Attribute]),e.g. "
          u"[<Top>];[Profit];[Profit Total];[];[];[];[];[];[];[];[];[];;;[1];[False];[Personnel Costs],[Material "
          u"Costs],[Marketing costs].[%].[Turnover];StrStarts(\"Cost_\",Name());[Caption1]"},
         TextTopParameter(),
         ObjectNameParameter(kTreeKeyword, kTreeParameterTree)},
        RunSetTreeItems);
    return declaration;
}

}  // namespace molvex
