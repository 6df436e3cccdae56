/*
 * Lays out the part of a dimension's tree below one sum as a flat list of nodes in depth-first
 * order, held in parallel arrays that share one node number. Load resolves the request's text to a
 * single sum and an optional subtree, Fill copies the matching range of the tree's cached form
 * while leaving out items that are not permitted or not asked for, and DeleteEmptySums then drops
 * sums left without content. FindSubtree, Identifier, Value and Format read the finished nodes by
 * number. A sum must be set before Fill for a real tree; without one the axis holds a single
 * placeholder node.
 */
#include "model/tables/query/TreeAxis.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/UtilRowState.h"
#include "model/trees/Subtree.h"
#include "model/trees/SubtreeList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeItem.h"
#include "model/trees/TreeKpiHashList.h"
#include "model/trees/TreeKpiList.h"
#include "model/trees/TreeSum.h"

namespace molvex {

// The whole tree below its top in depth-first pre-order: per node its object, its parent (-1 for
// the top's children), its depth (0 for the top's children), the end of its descendants, and for
// each sum slot its node. Shared by every request over the same version of the tree; never changed
// once made.
struct TTreeAxis::TForm : TTreeCompiledForm {
    // Exactly one of the object's two pointers is set, the sum or the tree item, and later code
    // tells the kinds apart by that.
    std::vector<TTreeObject> Objects;
    std::vector<int32_t> Parent;
    std::vector<int32_t> Depth;
    std::vector<int32_t> End;
    // Holds -1 for slots whose sum was not met in the walk.
    std::vector<int32_t> SumNodes;

    // One walk fills everything but End, which needs the depths of later nodes and is computed
    // afterwards.
    explicit TForm(const TTree& tree) {
        // The node of each depth's open sum while the walk is below it.
        std::vector<int32_t> open;
        // The walk counts the top's children as level 1. A node at level 3 therefore gets depth 2
        // and takes its parent from open[1], the sum last opened at level 2.
        const auto add = [&](const TTreeObject& object, int32_t level) {
            Objects.push_back(object);
            Parent.push_back(level > 1 ? open[static_cast<size_t>(level - 2)] : -1);
            Depth.push_back(level - 1);
        };
        tree.Walk(
            tree.Top(),
            [&](const TTreeSum& sum, int32_t level) {
                add({const_cast<TTreeSum*>(&sum), nullptr}, level);
                // Shrinking to this level forgets deeper sums of the branch just left, and the sum
                // then takes its own place. It must follow add, since the node number is read from
                // the new size.
                open.resize(static_cast<size_t>(level));
                open[static_cast<size_t>(level - 1)] = static_cast<int32_t>(Objects.size()) - 1;
                // Slots need not arrive in ascending order, so the table grows as needed and gaps
                // are filled with -1.
                if (SumNodes.size() <= sum.Slot()) SumNodes.resize(sum.Slot() + 1, -1);
                SumNodes[sum.Slot()] = static_cast<int32_t>(Objects.size()) - 1;
                return true;
            },
            [&](const TTreeItem& treeItem, int32_t level) {
                add({nullptr, const_cast<TTreeItem*>(&treeItem)}, level);
            });
        // A node's descendants end where the first later node of its depth or above stands.
        const auto count = static_cast<int32_t>(Objects.size());
        // Nodes still on the stack after the loop have no later node that closes them, so their
        // range runs to the end of the list.
        End.assign(Objects.size(), count);
        std::vector<int32_t> stack;
        for (int32_t node = 0; node < count; ++node) {
            // The stack holds the chain of nodes still open. Depths 0, 1, 1, 0 give ends 3, 2, 3,
            // 4: node 2 closes node 1, node 3 closes nodes 2 and 0, and node 3 keeps the count.
            while (!stack.empty() && Depth[static_cast<size_t>(stack.back())] >= Depth[static_cast<size_t>(node)]) {
                End[static_cast<size_t>(stack.back())] = node;
                stack.pop_back();
            }
            stack.push_back(node);
        }
    }

    // Answers -1 for a sum the walk did not meet, including a slot beyond the table; Fill checks
    // for this.
    int32_t SumNode(const TTreeSum& sum) const { return sum.Slot() < SumNodes.size() ? SumNodes[sum.Slot()] : -1; }
};

TTreeAxis::TTreeAxis(THttpCommandStrings& output, const TUser* user, const TLevelDimensions& levels,
                     TDimensionList& dimensions)
    : FOutput(output), FUser(user), FLevels(levels), FDimensions(dimensions) {}

// Defined here, where the KPI list types held by unique_ptr are complete, as deleting them
// requires.
TTreeAxis::~TTreeAxis() = default;

// Null until a sum is set, as is Dimension, so callers use them after a successful Load.
TTree* TTreeAxis::Tree() const { return FTreeSum ? &FTreeSum->Tree() : nullptr; }

TDimension* TTreeAxis::Dimension() const { return FTreeSum ? &FTreeSum->Tree().Dimension() : nullptr; }

// The four KPI lists exist together or not at all; Clear and AddNode test only FKpiItemHash for
// all of them. The old ones are released first, so changing to a tree without KPIs leaves none
// behind. Nodes already on the axis are not touched until the next Fill.
void TTreeAxis::SetTreeSum(const TTreeSum* sum) {
    FTreeSum = sum;
    FKpiItemHash.reset();
    FKpiItemList.reset();
    FKpiSumHash.reset();
    FKpiSumList.reset();
    if (!sum || !sum->Tree().HasKpi()) return;
    const TTree& tree = sum->Tree();
    FKpiItemHash = std::make_unique<TTreeKpiHashList>(tree.Items());
    FKpiItemList = std::make_unique<TTreeKpiList>();
    FKpiSumHash = std::make_unique<TTreeKpiHashList>(tree.Sums());
    FKpiSumList = std::make_unique<TTreeKpiList>();
}

// Accepts exactly one tree sum, whose dimension must be known to the request's levels. The sum is
// set before the subtree is looked up, so a failed subtree name returns false with the sum already
// in place.
bool TTreeAxis::Load(TStringView treeText, TStringView subtreeName, bool subtreeExpand) {
    TTreeSumArray sums;
    if (!FDimensions.ParseTreeSums(FOutput, treeText, sums)) return false;
    if (sums.empty()) return FailValue(FOutput, u"Tree is empty.", u"Tree", treeText);
    if (sums.size() > 1) return FailValue(FOutput, u"Only one tree allowed.", u"Tree", treeText);
    if (FLevels.ParseDimension(sums[0]->Tree().Dimension(), FOutput) < 0) return false;
    SetTreeSum(sums[0]);
    // A name of blanks only counts as no subtree.
    if (StrTrim(subtreeName).empty()) return true;
    const auto* subtree =
        static_cast<const TSubtree*>(sums[0]->Tree().Subtrees().FindNameHashIdentifier(StrTrim(subtreeName)));
    if (!subtree) return FailValue(FOutput, u"Subtree not found.", u"Subtree", subtreeName);
    SetSubtree(subtree, subtreeExpand);
    return true;
}

// Builds the form on first use and leaves it on the tree under the tree's version for later
// requests. The static cast is unchecked, so nothing but a TForm may be stored there. Needs a tree
// sum to be set.
std::shared_ptr<const TTreeAxis::TForm> TTreeAxis::Form() const {
    const TTree& tree = FTreeSum->Tree();
    if (auto kept = std::static_pointer_cast<const TForm>(tree.CompiledForm())) return kept;
    auto form = std::make_shared<const TForm>(tree);
    tree.SetCompiledForm(tree.Version(), form);
    return form;
}

// Empties the nodes but keeps the tree sum and the KPI list objects, which AddNode fills again.
void TTreeAxis::Clear() {
    FRollup.Clear();
    FObjects.clear();
    FItems.clear();
    FInvisible.clear();
    FIsKpi.clear();
    if (FKpiItemHash) {
        FKpiItemHash->Clear();
        FKpiItemList->Clear();
        FKpiSumHash->Clear();
        FKpiSumList->Clear();
    }
}

// The only place that appends nodes: every array gets one entry per call, which keeps a node
// number valid across all of them. The parent is an axis node number, not a form index.
// hasInvisible is only ever raised here, so the caller resets it first.
void TTreeAxis::AddNode(const TTreeObject& object, int32_t parent, int32_t level, double factor, int32_t item,
                        bool isSum, bool invisible, bool isKpi, bool& hasInvisible) {
    // Read before anything is appended, so it is the number the new node will have.
    const int32_t node = Count();
    FRollup.Add(parent, level, factor, isSum);
    FObjects.push_back(object);
    FItems.push_back(item);
    FInvisible.push_back(invisible ? 1 : 0);
    FIsKpi.push_back(isKpi ? 1 : 0);
    if (invisible) hasInvisible = true;
    // Names are indexed only for trees with KPIs; sums and items go to separate lists, so a sum
    // and an item of the same name do not collide.
    if (!FKpiItemHash) return;
    if (isSum) {
        FKpiSumHash->InsertName(object.Sum->Name(), node);
        FKpiSumList->InsertName(object.Sum->Name(), node);
    } else if (object.TreeItem) {
        const TString& name = object.TreeItem->Item()->Name();
        FKpiItemHash->InsertName(name, node);
        FKpiItemList->InsertName(name, node);
    }
}

// An empty list means no restriction, so this takes in every permitted item.
void TTreeAxis::Fill(bool& hasInvisible) { Fill({}, hasInvisible); }

void TTreeAxis::Fill(const std::vector<int32_t>& items) {
    bool hasInvisible = false;
    Fill(items, hasInvisible);
}

// The item numbers must be sorted in ascending order, because they are looked up by binary search.
// An empty list admits every permitted item, so a caller whose selection found nothing must not
// call this expecting an empty axis.
void TTreeAxis::Fill(const std::vector<int32_t>& items, bool& hasInvisible) {
    hasInvisible = false;
    Clear();
    // Without a tree the axis still gets one node, with factor 1 and neither sum nor item, for
    // which Identifier answers null.
    if (!FTreeSum) {
        AddNode({}, -1, 0, 1.0, -1, false, false, false, hasInvisible);
        return;
    }
    // Held for the whole method, so the form stays alive even if the tree lets go of it meanwhile.
    const std::shared_ptr<const TForm> form = Form();
    const TPermittedItemsPtr permitted = FTreeSum->Tree().Dimension().Items().PermittedItems(FUser);
    int32_t first = 0;
    auto last = static_cast<int32_t>(form->Objects.size());
    int32_t base = 0;
    int32_t root = -1;
    // The top has no node of its own, so its children start at level 0. Any other sum becomes node
    // 0 at level 0, and its descendants count from its depth: with the sum at depth 2, a child at
    // depth 3 gets level 1.
    if (!FTreeSum->IsTop()) {
        root = form->SumNode(*FTreeSum);
        // A sum missing from the form leaves the axis empty.
        if (root < 0) return;
        first = root + 1;
        last = form->End[static_cast<size_t>(root)];
        base = form->Depth[static_cast<size_t>(root)];
        AddNode({const_cast<TTreeSum*>(FTreeSum), nullptr}, -1, 0, FTreeSum->Factor(), -1, true, FTreeSum->Invisible(),
                !FTreeSum->Kpi().empty(), hasInvisible);
    }
    // The axis node of each form node in the range; an item left out has none, and has no children.
    std::vector<int32_t> nodes(static_cast<size_t>(last - first), -1);
    // Translates a form index to an axis node. The negative test must come first: for the top,
    // root is -1 as well, and its children would otherwise be given node 0 as parent. Parents
    // precede their children in the form, so their entry is already filled; with first at 5,
    // parent 7 is found in nodes[2].
    const auto axisParent = [&](int32_t parent) {
        if (parent < 0) return -1;
        if (parent == root) return 0;
        return nodes[static_cast<size_t>(parent - first)];
    };
    for (int32_t index = first; index < last; ++index) {
        const TTreeObject& object = form->Objects[static_cast<size_t>(index)];
        const int32_t level = form->Depth[static_cast<size_t>(index)] - base;
        const int32_t parent = axisParent(form->Parent[static_cast<size_t>(index)]);
        // Sums are taken whatever the permissions and the item list say; those left without
        // content are for DeleteEmptySums to remove.
        if (object.Sum) {
            nodes[static_cast<size_t>(index - first)] = Count();
            AddNode(object, parent, level, object.Sum->Factor(), -1, true, object.Sum->Invisible(),
                    !object.Sum->Kpi().empty(), hasInvisible);
            continue;
        }
        const int32_t item = object.TreeItem->Item()->Number();
        // Permissions apply even when no item list is given.
        if (!permitted->Contains(item)) continue;
        if (!items.empty() && !std::binary_search(items.begin(), items.end(), item)) continue;
        nodes[static_cast<size_t>(index - first)] = Count();
        AddNode(object, parent, level, object.TreeItem->Factor(), item, false, object.TreeItem->Invisible(), false,
                hasInvisible);
    }
}

// Walks backwards, with next holding the level of the nearest kept node behind. In pre-order a sum
// has a child only if that node is exactly one level deeper. For sums at levels 0, 1, 1 and an
// item at level 2, the item keeps the third sum, the second is dropped as 2 differs from 1, and
// the first stays. Dropped sums leave next alone, so nested empty sums go in the same pass. KPI
// sums stay even when empty.
void TTreeAxis::DeleteEmptySums() {
    std::vector<uint8_t> keep(static_cast<size_t>(Count()), 1);
    // Matches no level plus one, so a sum at the very end of the axis counts as empty.
    int32_t next = -9999;
    for (int32_t node = Count() - 1; node >= 0; --node) {
        if (IsSum(node) && !IsKpi(node) && Level(node) + 1 != next) {
            keep[static_cast<size_t>(node)] = 0;
            continue;
        }
        next = Level(node);
    }
    // Moves the kept entries forward in place. The target never passes the source, so no entry is
    // overwritten before it has been read.
    size_t kept = 0;
    for (size_t node = 0; node < keep.size(); ++node) {
        if (!keep[node]) continue;
        FRollup.Parent[kept] = FRollup.Parent[node];
        FRollup.Level[kept] = FRollup.Level[node];
        FRollup.Factor[kept] = FRollup.Factor[node];
        FRollup.IsSum[kept] = FRollup.IsSum[node];
        FObjects[kept] = FObjects[node];
        FItems[kept] = FItems[node];
        FInvisible[kept] = FInvisible[node];
        FIsKpi[kept] = FIsKpi[node];
        ++kept;
    }
    FRollup.Parent.resize(kept);
    FRollup.Level.resize(kept);
    FRollup.Factor.resize(kept);
    FRollup.IsSum.resize(kept);
    FObjects.resize(kept);
    FItems.resize(kept);
    FInvisible.resize(kept);
    FIsKpi.resize(kept);
}

// Answers the first matching node, or -1 when the entry is not on the axis; an item that stands
// under several sums is found at its first place only. Sums are compared by object, after the
// subtree, or without one the tree, has resolved the entry.
int32_t TTreeAxis::FindSubtree(const TSubtreeItem& entry) const {
    if (entry.Kind == TSubtreeKind::skSum) {
        const TTreeSum* sum = FSubtree   ? FSubtree->EntrySum(entry)
                              : FTreeSum ? FTreeSum->Tree().FindSum(entry.Sum)
                                         : nullptr;
        if (!sum) return -1;
        for (int32_t node = 0; node < Count(); ++node)
            if (FObjects[static_cast<size_t>(node)].Sum == sum) return node;
        return -1;
    }
    // Sum nodes carry item -1, so a real item number can match only item nodes.
    for (int32_t node = 0; node < Count(); ++node)
        if (FItems[static_cast<size_t>(node)] == entry.Item) return node;
    return -1;
}

// A sum is its own identifier, while a tree item answers the dimension item it refers to. Null is
// possible for the placeholder node, so callers must check.
const TIdentifier* TTreeAxis::Identifier(int32_t node) const {
    const TTreeObject& object = Object(node);
    if (object.Sum) return object.Sum;
    return object.TreeItem ? object.TreeItem->Item() : nullptr;
}

// Whether the row is empty is not known to the axis and comes from the caller. The KPI text is
// filled for sums only.
TTreeAxisValue TTreeAxis::Value(int32_t node, bool empty) const {
    const TTreeObject& object = Object(node);
    TTreeAxisValue value;
    value.AxisObject = object.Sum || object.TreeItem ? node : kNoRowObject;
    value.Parent = Parent(node);
    value.Empty = empty;
    value.Factor = Factor(node);
    value.Invisible = Invisible(node);
    value.IsKpi = IsKpi(node);
    value.IsSum = IsSum(node);
    value.Kind = IsSum(node) ? u"Sum" : u"Item";
    if (object.Sum) value.Kpi = object.Sum->Kpi();
    value.Level = Level(node);
    return value;
}

TString TTreeAxis::Format(int32_t node, TStringView format, bool addName, bool nameWhenEmpty) const {
    // Only the object matters to the text: the node's other values are not copied per written row.
    TTreeAxisValue value;
    const TIdentifier* identifier = Identifier(node);
    if (identifier) value.AxisObject = node;
    return FormatTreeAxisValue(value, identifier, format, addName, nameWhenEmpty);
}

}  // namespace molvex
