/*
 * Writes a subtree's rows to a text file: Export opens the writer, gives it one row for each entry
 * the tree can resolve, and finishes.
 */
#include "model/trees/SubtreeExport.h"

#include "model/dimensions/SelectionExport.h"
#include "model/trees/Subtree.h"
#include "model/trees/Tree.h"

namespace molvex {

// Both arguments are held by reference and must outlive the object.
TSubtreeExport::TSubtreeExport(const TSubtree& subtree, const TSubtreeExportOptions& options)
    : FSubtree(subtree), FOptions(options) {}

void TSubtreeExport::Export(TDataCommand& command) {
    TSelectionExport writer(FOptions);
    if (!writer.Open(command)) return;
    for (const TSubtreeItem& entry : FSubtree.Items()) {
        // Finish runs also when the loop stops here early.
        if (!writer.More()) break;
        if (const TTreeSum* sum = FSubtree.EntrySum(entry))
            writer.Row(u"SUM", sum->Name(), false, *sum);
        else if (const TTreeItem* treeItem = FSubtree.EntryItem(entry))
            writer.Row(u"ITEM", treeItem->Item()->Name(), false, *treeItem->Item());
    }
    writer.Finish(command);
}

}  // namespace molvex
