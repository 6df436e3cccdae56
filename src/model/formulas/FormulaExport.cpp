/*
 * Writes the rows of one formula as lines of delimited text. The header goes out first, and if
 * that step fails nothing more is done. Each row that passes the permission check is then built
 * field by field and written before the next begins. The optional columns are tested in the order
 * the header lists them, so a column added or moved in one place has to change in the other too.
 */
#include "model/formulas/FormulaExport.h"

#include "command/DataCommand.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/TextRowWriter.h"
#include "model/formulas/Formula.h"

namespace molvex {

TFormulaExport::TFormulaExport(const TFormula& formula, const TFormulaExportOptions& options)
    : FFormula(formula), FOptions(options) {}

// Brackets frame kind, name and captions; quotes every text but the factor and the flag.
void TFormulaExport::Export(TDataCommand& command) {
    TTextRowWriter writer(TTextRowFormat::Of(FOptions));
    if (!writer.OpenWithHeader(command, FOptions, {u"Kind", u"Item"},
                               {{FOptions.Rubric, u"Rubric"},
                                {FOptions.Factor, u"Factor"},
                                {FOptions.Invisible, u"Invisible"},
                                {FOptions.Input, u"Input"}}))
        return;
    const bool brackets = FOptions.Brackets;

    const TPermittedItemsPtr permitted = FFormula.Dimension().Items().PermittedItems(command);
    for (const TFormulaRow& row : FFormula.Rows()) {
        if (!writer.More()) break;
        // IsSum is tested first because row.Item is followed only on item rows.
        if (!row.IsSum() && !permitted->Contains(row.Item->Item().Number())) continue;
        // The cast gives both branches the type TIdentifier, so the name and texts below are read
        // alike for sums and items.
        const TIdentifier& object = row.IsSum() ? static_cast<const TIdentifier&>(*row.Sum) : row.Item->Item();
        writer.First(row.IsSum() ? u"SUM" : u"ITEM", brackets);
        writer.Add(object.Name(), brackets);
        writer.AddTexts(FOptions, object);
        if (FOptions.Rubric) writer.Add(row.IsSum() ? row.Sum->Rubric() : row.Item->Rubric(), false);
        if (FOptions.Factor) writer.AddNumber(row.IsSum() ? row.Sum->Factor() : row.Item->Factor());
        if (FOptions.Invisible) {
            const bool invisible = row.IsSum() ? row.Sum->Invisible() : row.Item->Invisible();
            writer.Add(invisible ? TStringView(u"True") : TStringView(u"False"), false, false);
        }
        // An item row still adds an empty field, which keeps its columns level with the header.
        if (FOptions.Input) writer.Add(row.IsSum() ? TStringView(row.Sum->Input()) : TStringView(), false);
        writer.WriteRow();
    }
    writer.Finish(command);
}

}  // namespace molvex
