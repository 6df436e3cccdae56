/*
 * Indexes a tree's placements by item number, in chains of pool slots linked through FNext of the
 * tree items themselves. FHeads is where a walk starts; FTails lets Append add at the end without
 * walking. Append and Unlink keep heads, tails and links in step, and the other methods change
 * chains through them. FNext also links free slots, so a tree item must leave its bucket before
 * its slot is freed.
 */
#include "model/trees/TreeItemHashList.h"

#include <utility>

namespace molvex {

namespace {

// Must be a power of two, since Bucket masks with the size minus one: with 16 buckets, number 35
// falls in bucket 3.
constexpr size_t kFirstBuckets = 16;
// Chains grow to about this many tree items on average before the buckets double.
constexpr int32_t kMaxLoad = 4;

}  // namespace

TTreeItemHashList::TTreeItemHashList(TTreeItemPool& pool) : FPool(pool) { Clear(); }

void TTreeItemHashList::Clear() {
    FHeads.assign(kFirstBuckets, TTreeItemPool::kNone);
    FTails.assign(kFirstBuckets, TTreeItemPool::kNone);
    FHeads.shrink_to_fit();
    FTails.shrink_to_fit();
    FCount = 0;
}

TTreeItem* TTreeItemHashList::FindNumber(int32_t number) const {
    TTreeItem* found = nullptr;
    ForNumber(number, [&](TTreeItem& treeItem) {
        found = &treeItem;
        return false;
    });
    return found;
}

void TTreeItemHashList::Append(TTreeItem& treeItem, int32_t number) {
    const size_t bucket = Bucket(number);
    treeItem.FNext = TTreeItemPool::kNone;
    if (FTails[bucket] == TTreeItemPool::kNone)
        FHeads[bucket] = treeItem.Slot();
    else
        FPool[FTails[bucket]].FNext = treeItem.Slot();
    FTails[bucket] = treeItem.Slot();
}

void TTreeItemHashList::AddObject(TTreeItem& treeItem) { AddObject(treeItem, treeItem.Item()->Number()); }

void TTreeItemHashList::AddObject(TTreeItem& treeItem, int32_t number) {
    // Checked before adding: with 16 buckets the 65th tree item finds a count of 64 and doubles
    // the table to 32 first.
    if (FCount >= kMaxLoad * BucketCount()) Grow(FHeads.size() * 2);
    Append(treeItem, number);
    ++FCount;
}

void TTreeItemHashList::Reserve(int32_t count) {
    size_t buckets = FHeads.size();
    while (count > kMaxLoad * static_cast<int64_t>(buckets)) buckets *= 2;
    // Grows once to the final size: a count of 100 exceeds 4 * 16 but not 4 * 32, so 32 buckets
    // are made.
    if (buckets != FHeads.size()) Grow(buckets);
}

void TTreeItemHashList::Swap(TTreeItemHashList& other) noexcept {
    FHeads.swap(other.FHeads);
    FTails.swap(other.FTails);
    std::swap(FCount, other.FCount);
}

bool TTreeItemHashList::DeleteObject(TTreeItem& treeItem) {
    if (FCount == 0) return false;
    // The item and its number must still be those the tree item was added with, or the wrong chain
    // is searched.
    const size_t bucket = Bucket(treeItem.Item()->Number());
    uint32_t previous = TTreeItemPool::kNone;
    for (uint32_t slot = FHeads[bucket]; slot != TTreeItemPool::kNone; slot = FPool[slot].FNext) {
        // Compared by slot, not number, because other placements of the same item share this
        // chain.
        if (slot == treeItem.Slot()) {
            Unlink(bucket, previous, treeItem.FNext);
            --FCount;
            return true;
        }
        previous = slot;
    }
    return false;
}

void TTreeItemHashList::Unlink(size_t bucket, uint32_t previous, uint32_t next) {
    if (previous == TTreeItemPool::kNone)
        FHeads[bucket] = next;
    else
        FPool[previous].FNext = next;
    // When the last entry goes, its predecessor becomes the tail; if there was none, head and tail
    // are both kNone.
    if (next == TTreeItemPool::kNone) FTails[bucket] = previous;
}

// The chains are walked bucket by bucket in their order, so the placements of one item (which
// share a bucket before and after) keep the order they were added in.
void TTreeItemHashList::Grow(size_t buckets) {
    std::vector<uint32_t> heads = std::move(FHeads);
    FHeads.assign(buckets, TTreeItemPool::kNone);
    FTails.assign(buckets, TTreeItemPool::kNone);
    for (uint32_t head : heads) {
        for (uint32_t slot = head; slot != TTreeItemPool::kNone;) {
            TTreeItem& treeItem = FPool[slot];
            // Read before Append, which overwrites FNext and would cut off the rest of the old
            // chain.
            slot = treeItem.FNext;
            Append(treeItem, treeItem.Item()->Number());
        }
    }
}

}  // namespace molvex
