#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace molvex {

class TTreeItem;
class TTreeItemPool;

// The direct tree items of one sum by ascending item number, at most one per item: the sum's
// membership test. It holds slots of the tree's pool. Items appended in bulk (a load, a build) wait
// unsorted at the end until Sort, so placing many items under one sum costs no insertion each; a
// lookup still sees them, by a scan of that unsorted end.
class TTreeItemList {
public:
    size_t Count() const { return FList.size(); }
    const std::vector<uint32_t>& List() const { return FList; }
    bool Sorted() const { return FSorted == FList.size(); }

    // The tree item of that item number, with its position; nullptr when absent, index then the
    // place it would take in the sorted part.
    TTreeItem* FindTreeItem(const TTreeItemPool& pool, int32_t number, size_t& index) const;
    TTreeItem* FindTreeItem(const TTreeItemPool& pool, int32_t number) const;
    int FindIndex(const TTreeItemPool& pool, int32_t number) const;
    // At its sorted place; false, and nothing changes, when a tree item of its item number is there.
    bool InsertTreeItem(const TTreeItemPool& pool, TTreeItem& treeItem);
    // At the end, unchecked; Sort puts it in place. The number is the tree item's item's, given by
    // a caller that knows it, so a long run of appends reads no item.
    void AppendTreeItem(const TTreeItemPool& pool, TTreeItem& treeItem, int32_t number);
    void DeleteIndex(size_t index);
    bool DeleteTreeItem(const TTreeItemPool& pool, TTreeItem& treeItem);
    // Removes the slots dead picks, in one pass.
    template <typename F>
    void DeleteSlots(F dead) {
        size_t kept = 0, sortedKept = 0;
        for (size_t i = 0; i < FList.size(); ++i) {
            if (dead(FList[i])) continue;
            if (i < FSorted) ++sortedKept;
            FList[kept++] = FList[i];
        }
        FList.resize(kept);
        FSorted = sortedKept;
        FBackNumber = kUnknown;
    }
    void Clear();
    void Reserve(size_t count) { FList.reserve(count); }
    // Sorts what was appended into place. A tree item whose item number stands twice leaves the
    // list, all but the first appended, and its slot goes to repeated.
    void Sort(const TTreeItemPool& pool, std::vector<uint32_t>& repeated);

private:
    std::vector<uint32_t> FList;
    // The entries before this position are sorted; those after it were appended.
    size_t FSorted = 0;
    // The item number of the last entry when the last change was an append, else kUnknown.
    static constexpr int32_t kUnknown = INT32_MIN;
    int32_t FBackNumber = kUnknown;
};

}  // namespace molvex
