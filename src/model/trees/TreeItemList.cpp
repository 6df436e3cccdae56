/*
 * Keeps the slots of one sum's tree items searchable by item number while letting bulk loads
 * append without sorting. The list has two parts: a sorted head of FSorted entries, searched by
 * bisection, and an appended tail, scanned entry by entry. Inserting and deleting a tree item go
 * through FindTreeItem, while AppendTreeItem skips the search and may start a tail. Sort merges
 * that tail into the head and drops repeated numbers. The pool passed in must be the one the slots
 * came from.
 */
#include "model/trees/TreeItemList.h"

#include <algorithm>
#include <utility>

#include "model/dimensions/Item.h"
#include "model/trees/TreeItemPool.h"

namespace molvex {

namespace {

int32_t NumberAt(const TTreeItemPool& pool, uint32_t slot) { return pool[slot].Item()->Number(); }

}  // namespace

TTreeItem* TTreeItemList::FindTreeItem(const TTreeItemPool& pool, int32_t number, size_t& index) const {
    const auto sortedEnd = FList.begin() + static_cast<std::ptrdiff_t>(FSorted);
    const auto at = std::lower_bound(FList.begin(), sortedEnd, number,
                                     [&](uint32_t slot, int32_t n) { return NumberAt(pool, slot) < n; });
    // On a miss this stays the place in the head: with 10, 20, 30 there, number 25 gives 2. A hit
    // in the tail overwrites it.
    index = static_cast<size_t>(at - FList.begin());
    if (at != sortedEnd && NumberAt(pool, *at) == number) return &pool[*at];
    for (size_t i = FSorted; i < FList.size(); ++i) {
        if (NumberAt(pool, FList[i]) != number) continue;
        index = i;
        return &pool[FList[i]];
    }
    return nullptr;
}

TTreeItem* TTreeItemList::FindTreeItem(const TTreeItemPool& pool, int32_t number) const {
    size_t index;
    return FindTreeItem(pool, number, index);
}

int TTreeItemList::FindIndex(const TTreeItemPool& pool, int32_t number) const {
    size_t index;
    return FindTreeItem(pool, number, index) ? static_cast<int>(index) : -1;
}

bool TTreeItemList::InsertTreeItem(const TTreeItemPool& pool, TTreeItem& treeItem) {
    size_t index;
    if (FindTreeItem(pool, treeItem.Item()->Number(), index)) return false;
    // While a tail waits, the new entry joins it and FSorted stays as it is. The search above
    // covered the tail too, so the number is not doubled.
    if (!Sorted()) {
        FList.push_back(treeItem.Slot());
        FBackNumber = kUnknown;
        return true;
    }
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), treeItem.Slot());
    ++FSorted;
    FBackNumber = kUnknown;
    return true;
}

void TTreeItemList::AppendTreeItem(const TTreeItemPool& pool, TTreeItem& treeItem, int32_t number) {
    // Items that come in ascending order, as a saved tree mostly gives them, stay sorted as they come.
    if (Sorted()) {
        if (!FList.empty() && FBackNumber == kUnknown) FBackNumber = NumberAt(pool, FList.back());
        // Strictly less, because an equal number must start a tail: Sort returns at once on a
        // sorted list and would not report the repeat. After 3, 7, 9 an append of 7 starts the
        // tail, and a following 12 joins it although it is larger.
        if (FList.empty() || FBackNumber < number) ++FSorted;
    }
    FList.push_back(treeItem.Slot());
    FBackNumber = number;
}

void TTreeItemList::DeleteIndex(size_t index) {
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < FSorted) --FSorted;
    FBackNumber = kUnknown;
}

bool TTreeItemList::DeleteTreeItem(const TTreeItemPool& pool, TTreeItem& treeItem) {
    size_t index;
    // Compares addresses, so another tree item with the same item number is not removed in its
    // place.
    if (FindTreeItem(pool, treeItem.Item()->Number(), index) != &treeItem) return false;
    DeleteIndex(index);
    return true;
}

void TTreeItemList::Clear() {
    FList.clear();
    FSorted = 0;
    FBackNumber = kUnknown;
}

void TTreeItemList::Sort(const TTreeItemPool& pool, std::vector<uint32_t>& repeated) {
    if (Sorted()) return;
    // Sorted by (number, slot) pairs gathered once: comparing through the pool and the items
    // would chase two pointers per comparison.
    std::vector<std::pair<int32_t, uint32_t>> keyed;
    keyed.reserve(FList.size());
    for (uint32_t slot : FList) keyed.emplace_back(NumberAt(pool, slot), slot);
    const auto middle = keyed.begin() + static_cast<std::ptrdiff_t>(FSorted);
    const auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Sorting the tail alone is enough, as the head is in order already. Both steps are stable and
    // keep head before tail, so among equal numbers the earliest entry comes first and is the one
    // that stays.
    std::stable_sort(middle, keyed.end(), byNumber);
    std::inplace_merge(keyed.begin(), middle, keyed.end(), byNumber);
    FList.clear();
    for (size_t i = 0; i < keyed.size(); ++i) {
        // Slots 4, 8 and 9 with the same number leave 4 in the list and add 8 and 9 to repeated,
        // which is not cleared first. Their tree items are not freed here.
        if (i > 0 && keyed[i].first == keyed[i - 1].first) {
            repeated.push_back(keyed[i].second);
            continue;
        }
        FList.push_back(keyed[i].second);
    }
    FSorted = FList.size();
    FBackNumber = kUnknown;
}

}  // namespace molvex
