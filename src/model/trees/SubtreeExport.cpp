#include "model/trees/SubtreeExport.h"

#include "command/DataCommand.h"
#include "foundation/UtilString.h"
#include "model/dimensions/TextRowWriter.h"
#include "model/trees/Subtree.h"
#include "model/trees/Tree.h"

namespace molvex {

TSubtreeExport::TSubtreeExport(const TSubtree& subtree, const TSubtreeExportOptions& options)
    : FSubtree(subtree), FOptions(options) {}

// Brackets frame the kind, the name and the captions; quotes every text, the attributes too.
void TSubtreeExport::Export(TDataCommand& command) {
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
    const auto row = [&](TStringView kind, const TIdentifier& object) {
        writer.First(kind, brackets);
        writer.Add(object.Name(), brackets);
        writer.AddCaptions(FOptions.Captions, object, brackets);
        if (FOptions.Attribute) writer.AddAttributes(object.Attributes());
        writer.WriteRow();
    };
    for (const TSubtreeItem& entry : FSubtree.Items()) {
        if (!writer.More()) break;
        if (const TTreeSum* sum = FSubtree.EntrySum(entry))
            row(u"SUM", *sum);
        else if (const TTreeItem* treeItem = FSubtree.EntryItem(entry))
            row(u"ITEM", *treeItem->Item());
    }
    writer.Finish(command);
}

}  // namespace molvex
