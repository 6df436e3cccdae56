/*
 * Streams a subtable's source through a TSelectionExport: a failed Open ends the export at once,
 * while a false More stops both loops yet still reaches Finish, which is handed the command.
 */
#include "model/subtables/SubtableExport.h"

#include "model/dimensions/Dimension.h"
#include "model/dimensions/SelectionExport.h"
#include "model/subtables/Subtable.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "model/trees/TreeSum.h"

namespace molvex {

TSubtableExport::TSubtableExport(const TSubtable& subtable, const TSubtableExportOptions& options)
    : FSubtable(subtable), FOptions(options) {}

void TSubtableExport::Export(TDataCommand& command) {
    TSelectionExport writer(FOptions);
    if (!writer.Open(command)) return;
    for (const TItem* item : FSubtable.SourceItems()) {
        if (!writer.More()) break;
        writer.Row(u"ITEM", u"[" + item->Dimension()->Name() + u"].[" + item->Name() + u"]", true, *item);
    }
    for (const TSourceDimensionTreeSum& entry : FSubtable.SourceSums()) {
        if (!writer.More()) break;
        // An entry keeps only a tree number and a sum name, so both are looked up anew; a null
        // dimension, tree or sum skips the row.
        const TTree* tree = entry.Dimension ? entry.Dimension->Trees().Find(entry.Tree) : nullptr;
        const TTreeSum* sum = tree ? tree->FindSum(entry.Sum) : nullptr;
        if (!sum) continue;
        writer.Row(u"SUM", u"[" + entry.Dimension->Name() + u"].[" + tree->Name() + u"].[" + sum->Name() + u"]", true,
                   *sum);
    }
    writer.Finish(command);
}

}  // namespace molvex
