/*
 * Hands out tree items from the free chain first, then from the unused end of the blocks, adding a
 * block when both are spent. Freed entries are linked through FNext, and their null FItem makes
 * ForEach pass over them.
 */
#include "model/trees/TreeItemPool.h"

#include <utility>

namespace molvex {

void TTreeItemPool::AddBlock() {
    // The new block's index is the block count before the push; capacity thus grows 64, 192, 448.
    const uint32_t size = BlockSize(static_cast<uint32_t>(FBlocks.size()));
    FBlocks.push_back(std::make_unique<TTreeItem[]>(size));
    FCapacity += size;
}

TTreeItem& TTreeItemPool::Allocate(TItem& item, TTreeSum& parentSum) {
    uint32_t slot;
    if (FFree != kNone) {
        slot = FFree;
        // Must be read before FNext is reset below, or the rest of the chain would be lost.
        FFree = (*this)[slot].FNext;
    } else {
        if (FSlotCount == FCapacity) AddBlock();
        slot = FSlotCount++;
    }
    TTreeItem& treeItem = (*this)[slot];
    treeItem.FItem = &item;
    treeItem.FParentSum = &parentSum;
    treeItem.FFactor = 1.0;
    treeItem.FTreeFactor = 0.0;
    treeItem.FSlotFlags = slot;
    treeItem.FNext = kNone;
    ++FCount;
    return treeItem;
}

void TTreeItemPool::Free(TTreeItem& treeItem) {
    treeItem.FItem = nullptr;
    treeItem.FParentSum = nullptr;
    treeItem.FNext = FFree;
    FFree = treeItem.Slot();
    --FCount;
}

void TTreeItemPool::Clear() {
    // Entries in the kept block still hold their old FItem; the zero FSlotCount hides them from
    // ForEach until Allocate rewrites them.
    if (FBlocks.size() > 1) FBlocks.resize(1);
    FCapacity = FBlocks.empty() ? 0 : BlockSize(0);
    FSlotCount = 0;
    FCount = 0;
    FFree = kNone;
}

void TTreeItemPool::Reserve(uint32_t count) {
    while (FCapacity < count) AddBlock();
}

void TTreeItemPool::Swap(TTreeItemPool& other) noexcept {
    FBlocks.swap(other.FBlocks);
    std::swap(FCapacity, other.FCapacity);
    std::swap(FSlotCount, other.FSlotCount);
    std::swap(FCount, other.FCount);
    std::swap(FFree, other.FFree);
}

}  // namespace molvex
