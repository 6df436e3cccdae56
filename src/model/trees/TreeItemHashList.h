#pragma once

#include <cstdint>
#include <vector>

#include "model/dimensions/Item.h"
#include "model/trees/TreeItemPool.h"

namespace molvex {

// Every tree item of a tree by its item's number, placements of one item under several sums
// included. A bucket is a chain through the tree items themselves, in the order they were added,
// so an item's first placement is found first; the bucket of a number is the number modulo the
// bucket count. The buckets double as the tree grows, so a small tree keeps a small table.
class TTreeItemHashList {
public:
    explicit TTreeItemHashList(TTreeItemPool& pool);
    TTreeItemHashList(const TTreeItemHashList&) = delete;
    TTreeItemHashList& operator=(const TTreeItemHashList&) = delete;

    int32_t BucketCount() const { return static_cast<int32_t>(FHeads.size()); }
    int32_t Count() const { return FCount; }

    // Every entry dropped, the table back to its first size.
    void Clear();
    // The first tree item added of that item number; nullptr when none.
    TTreeItem* FindNumber(int32_t number) const;
    // Every tree item of that item number in the order they were added, until visit answers false.
    template <typename F>
    void ForNumber(int32_t number, F visit) const {
        if (FCount == 0) return;
        for (uint32_t slot = FHeads[Bucket(number)]; slot != TTreeItemPool::kNone;) {
            TTreeItem& treeItem = FPool[slot];
            slot = treeItem.FNext;
            if (treeItem.Item()->Number() == number && !visit(treeItem)) return;
        }
    }
    // Appended to its bucket; no check for a repeat. The number, where given, is the tree item's
    // item's, from a caller that knows it.
    void AddObject(TTreeItem& treeItem);
    void AddObject(TTreeItem& treeItem, int32_t number);
    // Buckets for that many tree items in all, so adding them never grows the table.
    void Reserve(int32_t count);
    // The two tables trade their entries, each staying with its own pool: for trees whose pools
    // trade their tree items at the same time.
    void Swap(TTreeItemHashList& other) noexcept;
    // That very tree item leaves its bucket; false when it is not there.
    bool DeleteObject(TTreeItem& treeItem);
    // Every tree item that dead picks leaves, in one sweep over all buckets.
    template <typename F>
    int32_t DeleteIf(F dead) {
        int32_t deleted = 0;
        for (size_t b = 0; b < FHeads.size(); ++b) {
            uint32_t previous = TTreeItemPool::kNone;
            for (uint32_t slot = FHeads[b]; slot != TTreeItemPool::kNone;) {
                TTreeItem& treeItem = FPool[slot];
                const uint32_t next = treeItem.FNext;
                if (dead(treeItem)) {
                    Unlink(b, previous, next);
                    ++deleted;
                } else {
                    previous = slot;
                }
                slot = next;
            }
        }
        FCount -= deleted;
        return deleted;
    }

private:
    size_t Bucket(int32_t number) const { return static_cast<uint32_t>(number) & (FHeads.size() - 1); }
    void Unlink(size_t bucket, uint32_t previous, uint32_t next);
    void Append(TTreeItem& treeItem, int32_t number);
    void Grow(size_t buckets);

    TTreeItemPool& FPool;
    // The first and last slot of each bucket's chain; the count is a power of two.
    std::vector<uint32_t> FHeads;
    std::vector<uint32_t> FTails;
    int32_t FCount = 0;
};

}  // namespace molvex
