/*
 * Writes the entries of a distribution that the user may see as text rows, in list order, with the
 * row writer handling the file and the format.
 */
#include "model/formulas/DistributionExport.h"

#include "command/DataCommand.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/TextRowWriter.h"
#include "model/formulas/Distribution.h"

namespace molvex {

// Both arguments are kept as references, so they must outlive this object.
TDistributionExport::TDistributionExport(const TDistribution& distribution, const TDistributionExportOptions& options)
    : FDistribution(distribution), FOptions(options) {}

// Brackets frame the item and the captions; quotes every text, the attributes too, never the
// factor.
void TDistributionExport::Export(TDataCommand& command) {
    const TPermittedItemsPtr permitted = FDistribution.Dimension().Items().PermittedItems(command);
    TTextRowWriter writer(TTextRowFormat::Of(FOptions));
    // The same Factor option decides the heading here and the value in each row, which keeps the
    // columns aligned.
    if (!writer.OpenWithHeader(command, FOptions, {u"Item"}, {{FOptions.Factor, u"Factor"}})) return;
    const bool brackets = FOptions.Brackets;
    for (const TDistributionItem& entry : FDistribution.Items()) {
        // Asked before each entry; when the writer wants no more, the loop ends and Finish still
        // runs.
        if (!writer.More()) break;
        if (!permitted->Contains(entry.Item->Number())) continue;
        const TItem& item = *entry.Item;
        writer.First(item.Name(), brackets);
        writer.AddTexts(FOptions, item);
        if (FOptions.Factor) writer.AddNumber(entry.Factor);
        writer.WriteRow();
    }
    writer.Finish(command);
}

}  // namespace molvex
