/*
 * Writes a tree as delimited text rows in one walk from the top. Export opens the file with its
 * header, then the walk calls back for sums and tree items, and both callbacks go through one row
 * function, so the two kinds share a column layout. With a sum A under the top and an item X under
 * A, the rows begin SUM, A, <Top> and ITEM, X, A.
 */
#include "model/trees/TreeExport.h"

#include "command/DataCommand.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/TextRowWriter.h"
#include "model/trees/Tree.h"
#include "model/trees/UtilTreeBuilder.h"

namespace molvex {

// Both arguments are kept as references, so the tree and the options must outlive this object.
TTreeExport::TTreeExport(const TTree& tree, const TTreeExportOptions& options) : FTree(tree), FOptions(options) {}

// Brackets frame the names and the builder sort; quotes every text but the factor, the flag and
// the KPI.
void TTreeExport::Export(TDataCommand& command) {
    TTextRowWriter writer(TTextRowFormat::Of(FOptions));
    if (!writer.OpenWithHeader(command, FOptions, {u"Kind", u"Item", u"Parent"},
                               {{FOptions.Factor, u"Factor"},
                                {FOptions.Invisible, u"Invisible"},
                                {FOptions.Kpi, u"Kpi"},
                                {FOptions.Builder, u"Builder"},
                                {FOptions.BuilderSort, u"BuilderSort"}}))
        return;
    const bool brackets = FOptions.Brackets;

    // Fields go out in the order of the header above: a column added or moved there must change
    // here too, under the same option.
    const auto row = [&](TStringView kind, const TIdentifier& object, const TTreeSum& parent, double factor,
                         bool invisible, const TTreeSum* sum) {
        // Once More answers false, the remaining rows are skipped, though the callbacks still run
        // for the rest of the walk.
        if (!writer.More()) return;
        writer.First(kind, brackets);
        writer.Add(object.Name(), brackets);
        writer.Add(parent.IsTop() ? TStringView(FOptions.Top) : TStringView(parent.Name()), brackets);
        writer.AddTexts(FOptions, object);
        if (FOptions.Factor) writer.AddNumber(factor);
        if (FOptions.Invisible) writer.Add(invisible ? TStringView(u"True") : TStringView(u"False"), false, false);
        // An item row passes no sum: its KPI, builder and sort fields are written empty rather
        // than left out, which keeps later columns in place.
        if (FOptions.Kpi) writer.Add(sum ? TStringView(sum->Kpi()) : TStringView(), false, false);
        if (FOptions.Builder) writer.Add(sum ? TStringView(sum->Builder()) : TStringView(), false);
        if (FOptions.BuilderSort) writer.Add(sum ? TreeBuilderSortToText(sum->BuilderSort()) : TString(), brackets);
        writer.WriteRow();
    };
    const TPermittedItemsPtr permitted = FTree.Dimension().Items().PermittedItems(command);
    FTree.Walk(
        FTree.Top(),
        [&](const TTreeSum& sum, int32_t) {
            row(u"SUM", sum, *sum.ParentSum(), sum.Factor(), sum.Invisible(), &sum);
            return true;
        },
        [&](const TTreeItem& treeItem, int32_t) {
            // Only item rows are filtered, by item number; a sum whose items are all withheld
            // still has its row.
            if (!permitted->Contains(treeItem.Item()->Number())) return;
            row(u"ITEM", *treeItem.Item(), *treeItem.ParentSum(), treeItem.Factor(), treeItem.Invisible(), nullptr);
        });
    writer.Finish(command);
}

}  // namespace molvex
