/*
 * Keeps the children of one tree sum in step with the tree that owns the nodes. The child list
 * holds only slots, so reaching a child goes back through the tree's tables. Adding a child makes
 * the node in the tree first, then enters its slot in the list and the node in the indexes;
 * removing one takes those entries out and has the tree free the node. The collecting lookups pass
 * two callbacks to the tree's walk, one for sums and one for tree items.
 */
#include "model/trees/TreeSum.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/trees/Tree.h"

namespace molvex {

TTreeSum::TTreeSum(TTree& tree, TTreeSum* parentSum, uint32_t slot)
    : FTree(&tree), FParentSum(parentSum), FSlot(slot) {}

TTreeSum::~TTreeSum() = default;

TTreeSum* TTreeSum::SumAt(size_t index) const {
    const TTreeNode node = FList[index];
    return node.IsSum() ? &FTree->SumAt(node.Slot()) : nullptr;
}

TTreeItem* TTreeSum::ItemAt(size_t index) const {
    const TTreeNode node = FList[index];
    return node.IsSum() ? nullptr : &FTree->ItemAt(node.Slot());
}

void TTreeSum::Assign(const TTreeSum& source) {
    SetName(source.Name());
    SetCaptions(source.Captions());
    Options() = source.Options();
    FFactor = source.FFactor;
    FTreeFactor = source.FTreeFactor;
    FInvisible = source.FInvisible;
    FKpi = source.FKpi;
    FBuilder = source.FBuilder;
    FBuilderSort = source.FBuilderSort;
}

// ---- Children ------------------------------------------------------------------------------

TTreeSum& TTreeSum::AddSum(const TString& name) {
    TTreeSum& sum = FTree->NewSum(*this);
    sum.SetName(name);
    FList.push_back(TTreeNode::OfSum(sum.FSlot));
    // The sum must have its name by now, since this enters it in the tree's name index.
    FTree->AddHash(sum);
    return sum;
}

TTreeItem* TTreeSum::AddItem(TItem& item, double factor, bool invisible) {
    // The check comes before anything is made, so a refused duplicate leaves the tree and its
    // indexes as they were.
    if (HasItem(item)) return nullptr;
    TTreeItem& treeItem = FTree->NewItem(*this, item, factor, invisible);
    FList.push_back(TTreeNode::OfItem(treeItem.Slot()));
    FItemList.InsertTreeItem(FTree->FItemPool, treeItem);
    FTree->FItemHash.AddObject(treeItem);
    return &treeItem;
}

TTreeItem& TTreeSum::AppendItem(TItem& item, double factor, bool invisible) {
    TTreeItem& treeItem = FTree->NewItem(*this, item, factor, invisible);
    FList.push_back(TTreeNode::OfItem(treeItem.Slot()));
    const int32_t number = item.Number();
    FItemList.AppendTreeItem(FTree->FItemPool, treeItem, number);
    FTree->FItemHash.AddObject(treeItem, number);
    return treeItem;
}

void TTreeSum::Reserve(size_t children, size_t items) {
    FList.reserve(FList.size() + children);
    FItemList.Reserve(FItemList.Count() + items);
}

void TTreeSum::DeleteObject(size_t index) {
    const TTreeNode node = FList[index];
    // The node was copied out first, because after the erase this index stands for the next child.
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
    if (node.IsSum()) {
        FTree->FreeSubtree(FTree->SumAt(node.Slot()));
    } else {
        TTreeItem& treeItem = FTree->ItemAt(node.Slot());
        // The tree item leaves the sorted list while it still exists; freeing it first would leave
        // the list referring to a freed slot.
        FItemList.DeleteTreeItem(FTree->FItemPool, treeItem);
        FTree->FreeItem(treeItem);
    }
}

namespace {

// The position of the node in the list, searched from the end; -1 when absent.
std::ptrdiff_t FindNode(const TTreeNodeArray& list, TTreeNode node) {
    // The distance to rend is one more than the forward index. In a list of four with the node at
    // index 1, rend minus found is 2, and the result is 1.
    const auto found = std::find(list.rbegin(), list.rend(), node);
    return found == list.rend() ? -1 : static_cast<std::ptrdiff_t>(list.rend() - found) - 1;
}

}  // namespace

// Only a direct child is found; for any other sum the call changes nothing.
void TTreeSum::DeleteObject(TTreeSum& sum) {
    const std::ptrdiff_t index = FindNode(FList, TTreeNode::OfSum(sum.FSlot));
    if (index >= 0) DeleteObject(static_cast<size_t>(index));
}

void TTreeSum::DeleteObject(TTreeItem& treeItem) {
    const std::ptrdiff_t index = FindNode(FList, TTreeNode::OfItem(treeItem.Slot()));
    if (index >= 0) DeleteObject(static_cast<size_t>(index));
}

int32_t TTreeSum::DeleteItems() {
    int32_t deleted = 0;
    // The nodes are freed while the list still holds their slots; the entries then go in one pass,
    // which keeps the child sums in their order.
    for (size_t i = FList.size(); i-- > 0;) {
        if (FList[i].IsSum()) continue;
        FTree->FreeItem(FTree->ItemAt(FList[i].Slot()));
        ++deleted;
    }
    std::erase_if(FList, [](TTreeNode node) { return !node.IsSum(); });
    FItemList.Clear();
    return deleted;
}

void TTreeSum::Clear() {
    for (size_t i = FList.size(); i-- > 0;) {
        if (FList[i].IsSum())
            FTree->FreeSubtree(FTree->SumAt(FList[i].Slot()));
        else
            FTree->FreeItem(FTree->ItemAt(FList[i].Slot()));
    }
    // The lists are emptied only after the loop, which needs each slot to find the node it frees.
    FList.clear();
    FItemList.Clear();
}

// Nothing is freed here, and the sum's parent pointer still names this sum until
// RenameAppendObject sets the new one, so the two calls belong together.
void TTreeSum::RenameRemoveObject(TTreeSum& sum) {
    const std::ptrdiff_t index = FindNode(FList, TTreeNode::OfSum(sum.FSlot));
    if (index >= 0) FList.erase(FList.begin() + index);
}

// This sum must not be the moved sum or lie below it: the parent links would then form a loop, and
// HasParentSum could follow it without end.
void TTreeSum::RenameAppendObject(TTreeSum& sum) {
    FList.push_back(TTreeNode::OfSum(sum.FSlot));
    sum.FParentSum = this;
}

// ---- Lookups -------------------------------------------------------------------------------

bool TTreeSum::HasParentSum(const TTreeSum* sum) const {
    if (!sum) return false;
    for (const TTreeSum* parent = FParentSum; parent; parent = parent->FParentSum)
        if (parent == sum) return true;
    return false;
}

TTreeItem* TTreeSum::FindTreeItem(const TItem& item) const {
    TTreeItem* treeItem = FItemList.FindTreeItem(FTree->FItemPool, item.Number());
    // The list is searched by number alone, so the object is compared too: a different item with
    // the same number does not count as held.
    return treeItem && treeItem->Item() == &item ? treeItem : nullptr;
}

bool TTreeSum::HasItem(const TItem& item) const { return FindTreeItem(item) != nullptr; }

void TTreeSum::GetItems(bool clear, bool nullFactor, TItemArray& items) const {
    if (clear) items.clear();
    // The callback below judges the sums under this one, so this sum's own factor is tested here.
    if (!nullFactor && FFactor == 0) return;
    FTree->Walk(
        *this, [&](const TTreeSum& sum, int32_t) { return nullFactor || sum.FFactor != 0; },
        [&](const TTreeItem& treeItem, int32_t) {
            if (nullFactor || treeItem.Factor() != 0) items.push_back(treeItem.Item());
        });
}

void TTreeSum::GetItemFactors(TItemFactorArray& itemFactors) const {
    // The running products of the sums on the current path, this sum's taken as 1.
    std::vector<double> products{1.0};
    FTree->Walk(
        *this,
        [&](const TTreeSum& sum, int32_t level) {
            // Direct children are at level 1. With sums of factor 2 at level 1 and 0.5 at level 2,
            // products is 1, 2, 1, and an item of factor 3 at level 3 gets 3. The next sum at
            // level 1 cuts the list back to its first entry.
            products.resize(static_cast<size_t>(level));
            products.push_back(products.back() * sum.FFactor);
            // No sum is skipped, so items under a sum of factor 0 are listed with a product of 0.
            return true;
        },
        [&](const TTreeItem& treeItem, int32_t level) {
            itemFactors.push_back({treeItem.Item(), products[static_cast<size_t>(level) - 1] * treeItem.Factor()});
        });
}

}  // namespace molvex
