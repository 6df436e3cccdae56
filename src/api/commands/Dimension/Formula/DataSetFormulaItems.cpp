/*
 * Declares the write command that sets all rows of a formula from one request. The handler
 * collects the Item and Sum lines as rows, reads the remaining options and then passes everything
 * to TFormulaList::SetFormulaItems of the dimension.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "api/commands/Dimension/TextDeclarations.h"
#include "model/formulas/FormulaImport.h"

namespace molvex {

namespace {

// The Item and Sum values keep the order of the request: it is the order of the formula's rows.
void RunSetFormulaItems(TDatabase& database, TDataCommand& command) {
    TSetFormulaItemsOptions options;
    // The formula is passed on by name and not resolved here; the list's SetFormulaItems receives
    // that name with the rows.
    options.Formula = command.Text(u"Formula");
    // The raw lines are walked because reading all Item values and then all Sum values would lose
    // how they alternate. The lines Item=A, Sum=S, Item=B give the rows (false, A), (true, S),
    // (false, B).
    for (const TString& line : command.Input().Lines()) {
        const TString name = THttpCommandStrings::NameOf(line);
        const bool sum = StrSame(name, u"Sum");
        // The flag tells a sum row from an item row. Lines with other names are skipped here.
        if (sum || StrSame(name, u"Item")) options.Rows.emplace_back(sum, THttpCommandStrings::ValueOf(line));
    }
    // A failed read of the options returns before the dimension is opened for writing, so the
    // formula keeps its rows.
    if (!ReadSetItemsOptions(command, options)) return;
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, TDimensionAccess::daWrite))
        dimension->Formulas().SetFormulaItems(options, command);
}

}  // namespace

const TCommandDeclaration& SetFormulaItemsDeclaration() {
    using PK = THttpCommandParameterKind;
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Formula Items", u"Dimension/Formula", u"E6E46F37-571B-4B0D-8499-1719E2E0C385",
        u"Sets the items and sums of a formula.",
        {SwitchParameter(u"Adjust", u"True", kTextParameterAdjust),
         SetItemsCreateItemsParameter(),
         DimensionParameter(),
         SetItemsEditItemsParameter(),
         TextFieldSeparatorParameter(),
         FormulaParameter(false),
         SwitchParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
         {u"Item",
          PK::pkText,
          {},
          nullptr,
          nullptr,
          u"Item with name, factor, captions, attribute, rubric, factor and invisible. The fields are separated by "
          u"the 'FieldSeparator' char. A semicolon can be used "
          u"([Item];[Caption1];[Caption2];[Caption3];[Caption4];[Caption5];[Caption6];[Caption7];[Caption8];["
          u"Caption9];[Caption10];[Attribute];[Rubric];[Factor];[Invisible]), e.g. "
          u"[1234];[Product 1234];[];[];[];[];[];[];[];[];[];[Size].[L],[Color].[Blue];[Product];[1];[False]"},
         {u"Sum",
          PK::pkText,
          {},
          nullptr,
          nullptr,
          u"Sum with name, factor, captions, attribute, rubric, factor, invisible and input. The fields are "
          u"separated by the 'FieldSeparator' char. A semicolon can be used "
          u"([Sum];[Caption1];[Caption2];[Caption3];[Caption4];[Caption5];[Caption6];[Caption7];[Caption8];["
          u"Caption9];[Caption10];[Attribute];[Rubric];[Factor];[Invisible];Input), e.g. "
          u"[Costs];[Costs Total];[];[];[];[];[];[];[];[];[];[Size].[L],[Color].[Blue];[Product];[1];[False];"
          u"SumRange(\"Cost 1\",\"Cost 10\")"}},
        RunSetFormulaItems);
    return declaration;
}

}  // namespace molvex
