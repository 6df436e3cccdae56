/*
 * Turns the items of one dimension into the rows of a text file: a header led by the Item column,
 * then the name and chosen texts of item after item, until the items run out or the writer takes
 * no more.
 */
#include "model/dimensions/DimensionExport.h"

#include "command/DataCommand.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/TextRowWriter.h"

namespace molvex {

TDimensionExport::TDimensionExport(const TDimension& dimension, const TDimensionExportOptions& options)
    : FDimension(dimension), FOptions(options) {}

void TDimensionExport::Export(THttpCommand& command) {
    TTextRowWriter writer(TTextRowFormat::Of(FOptions));
    if (!writer.OpenWithHeader(command, FOptions, {u"Item"})) return;
    const TItemList& items = FDimension.Items();
    // StartRecord counts from 1, so 5 begins at index 4, while 0, 1 and negative values begin at
    // index 0.
    const size_t first = FOptions.StartRecord > 1 ? static_cast<size_t>(FOptions.StartRecord) - 1 : 0;
    for (size_t i = first; writer.More() && i < items.Count(); ++i) {
        const TItem& item = items.Item(i);
        writer.First(item.Name(), FOptions.Brackets);
        writer.AddTexts(FOptions, item);
        writer.WriteRow();
    }
    writer.Finish(command);
}

}  // namespace molvex
