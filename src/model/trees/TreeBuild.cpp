// The builds of tree sums and trees: a sum's builder picks the dimension items that belong directly
// under it. A build runs every builder first into lists of its own and changes the tree only when
// all of them ran, so a builder that fails leaves the tree as it was.
#include <algorithm>
#include <vector>

#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeBuilderExpression.h"
#include "model/trees/TreeSum.h"
#include "model/trees/UtilTreeBuilder.h"

namespace molvex {

bool TTreeSum::HasBuilder() const { return !StrTrimView(FBuilder).empty(); }

// The matches come in item-number order, which the stable sort keeps among equal keys.
bool TTreeSum::Build(THttpCommandStrings& output, TItemArray& items) const {
    items.clear();
    TTreeBuilderExpression expression(IsTop() ? TStringView(u"<Top>") : TStringView(Name()), FBuilder);
    // A builder that fails without an item is refused before any item is tried.
    if (!expression.Check(output)) return false;
    struct TMatch {
        TString Key;
        TItem* Item;
    };
    std::vector<TMatch> matches;
    const TItemList& dimensionItems = FTree->Dimension().Items();
    for (size_t i = 0; i < dimensionItems.Count(); ++i) {
        TItem& item = dimensionItems.Item(i);
        expression.SetItem(&item);
        bool found = false;
        if (!expression.Run(output, found)) return false;
        if (found) matches.push_back({TreeBuilderSortKey(item, FBuilderSort), &item});
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const TMatch& a, const TMatch& b) { return StrCompareText(a.Key, b.Key) < 0; });
    items.reserve(matches.size());
    for (const TMatch& match : matches) items.push_back(match.Item);
    return true;
}

int32_t TTreeSum::ReplaceItems(const TItemArray& items, bool& changed) {
    changed = DeleteItems() > 0 || !items.empty();
    Reserve(items.size(), items.size());
    for (TItem* item : items) AppendItem(*item);
    return static_cast<int32_t>(items.size());
}

bool TTree::Build(THttpCommandStrings& output, TTreeSumBuildArray& builds) const {
    builds.clear();
    for (TTreeSum* sum : SumsTopFirst()) {
        if (!sum->HasBuilder()) continue;
        TTreeSumBuild& build = builds.emplace_back();
        build.Sum = sum;
        if (sum->Build(output, build.Items)) continue;
        builds.clear();
        return false;
    }
    return true;
}

int32_t TTree::ApplyBuild(const TTreeSumBuildArray& builds) {
    int32_t placed = 0;
    bool changed = false;
    for (const TTreeSumBuild& build : builds) {
        bool sumChanged = false;
        placed += build.Sum->ReplaceItems(build.Items, sumChanged);
        changed = changed || sumChanged;
    }
    if (changed) {
        Recalculate();
        ChangeTree();
    }
    return placed;
}

}  // namespace molvex
