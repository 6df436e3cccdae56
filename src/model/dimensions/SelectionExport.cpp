/*
 * Writes a selection as text rows: Open comes before the first Row, whose columns follow the order
 * of the header.
 */
#include "model/dimensions/SelectionExport.h"

#include "command/DataCommand.h"

namespace molvex {

// The options are kept by reference, so they must outlive this object.
TSelectionExport::TSelectionExport(const TTextExportOptions& options)
    : FOptions(options), FWriter(TTextRowFormat::Of(options)) {}

bool TSelectionExport::Open(THttpCommand& command) {
    if (!FWriter.Open(command, FOptions.File, FOptions.Coding)) return false;
    if (FOptions.Header) {
        FWriter.First(u"Kind", false);
        FWriter.Add(u"Item", false);
        FWriter.AddTextWords(FOptions);
        FWriter.WriteHeader();
    }
    return true;
}

void TSelectionExport::Row(TStringView kind, TStringView name, bool asItStands, const TIdentifier& object) {
    FWriter.First(kind, FOptions.Brackets);
    // A name that carries its own brackets must not be framed again.
    if (asItStands)
        FWriter.Add(name, false, false);
    else
        FWriter.Add(name, FOptions.Brackets);
    FWriter.AddTexts(FOptions, object);
    FWriter.WriteRow();
}

}  // namespace molvex
