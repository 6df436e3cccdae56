#include "model/subtables/SubtableExport.h"

#include "command/DataCommand.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/TextRowWriter.h"
#include "model/subtables/Subtable.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "model/trees/TreeSum.h"

namespace molvex {

TSubtableExport::TSubtableExport(const TSubtable& subtable, const TSubtableExportOptions& options)
    : FSubtable(subtable), FOptions(options) {}

void TSubtableExport::Export(TDataCommand& command) {
    TTextRowWriter writer(TTextRowFormat::Of(FOptions));
    if (!writer.Open(command, FOptions.File, FOptions.Coding)) return;
    const bool brackets = FOptions.Brackets;
    if (FOptions.Header) {
        writer.First(u"Kind", false);
        writer.Add(u"Item", false);
        writer.AddCaptionWords(FOptions.Captions);
        if (FOptions.Attribute) writer.Add(u"Attribute", false);
        writer.WriteHeader();
    }
    const auto row = [&](TStringView kind, const TString& reference, const TIdentifier& object) {
        writer.First(kind, brackets);
        writer.Add(reference, false, false);
        writer.AddCaptions(FOptions.Captions, object, brackets);
        if (FOptions.Attribute) writer.AddAttributes(object.Attributes());
        writer.WriteRow();
    };
    for (const TItem* item : FSubtable.SourceItems()) {
        if (!writer.More()) break;
        row(u"ITEM", u"[" + item->Dimension()->Name() + u"].[" + item->Name() + u"]", *item);
    }
    for (const TSourceDimensionTreeSum& entry : FSubtable.SourceSums()) {
        if (!writer.More()) break;
        const TTree* tree = entry.Dimension ? entry.Dimension->Trees().Find(entry.Tree) : nullptr;
        const TTreeSum* sum = tree ? tree->FindSum(entry.Sum) : nullptr;
        if (!sum) continue;
        row(u"SUM", u"[" + entry.Dimension->Name() + u"].[" + tree->Name() + u"].[" + sum->Name() + u"]", *sum);
    }
    writer.Finish(command);
}

}  // namespace molvex
