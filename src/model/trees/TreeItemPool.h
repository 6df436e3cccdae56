#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/trees/TreeItem.h"

namespace molvex {

// The tree items of one tree, in blocks that never move: a tree item keeps its address while it
// stands in the tree, and its slot number (four bytes) is how sums and the item hash refer to it.
// Blocks grow from 64 items up to 16384, so a small tree stays small and a large one wastes at most
// the end of its last block. Freed slots are taken again first.
class TTreeItemPool {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    TTreeItemPool() = default;
    TTreeItemPool(const TTreeItemPool&) = delete;
    TTreeItemPool& operator=(const TTreeItemPool&) = delete;

    TTreeItem& operator[](uint32_t slot) const {
        uint32_t block, offset;
        Locate(slot, block, offset);
        return FBlocks[block][offset];
    }
    // The number of tree items in use.
    uint32_t Count() const { return FCount; }
    // The slots made so far, free ones included: every slot in use is below it.
    uint32_t SlotCount() const { return FSlotCount; }

    // A slot for a tree item of the item under the sum: factor 1, visible, tree factor 0.
    TTreeItem& Allocate(TItem& item, TTreeSum& parentSum);
    void Free(TTreeItem& treeItem);
    // Every slot freed; the first block is kept.
    void Clear();
    // Room for that many tree items in all, made in whole blocks.
    void Reserve(uint32_t count);
    // The two pools trade their tree items; every tree item keeps its address and slot.
    void Swap(TTreeItemPool& other) noexcept;

    // Every tree item in use, in slot order.
    template <typename F>
    void ForEach(F visit) const {
        uint32_t slot = 0;
        for (size_t b = 0; b < FBlocks.size() && slot < FSlotCount; ++b) {
            const uint32_t size = BlockSize(static_cast<uint32_t>(b));
            TTreeItem* block = FBlocks[b].get();
            for (uint32_t i = 0; i < size && slot < FSlotCount; ++i, ++slot)
                if (block[i].FItem) visit(block[i]);
        }
    }

private:
    // Blocks 0 to 7 double from 64 to 8192 items; every later block holds 16384.
    static constexpr uint32_t kFirstBlock = 64;
    static constexpr uint32_t kGrowingBlocks = 8;
    static constexpr uint32_t kLastBlock = 16384;
    static constexpr uint32_t kGrowingSlots = kFirstBlock * ((1u << kGrowingBlocks) - 1);

    static uint32_t BlockSize(uint32_t block) { return block < kGrowingBlocks ? kFirstBlock << block : kLastBlock; }
    static void Locate(uint32_t slot, uint32_t& block, uint32_t& offset) {
        if (slot < kGrowingSlots) {
            block = static_cast<uint32_t>(std::bit_width(slot / kFirstBlock + 1)) - 1;
            offset = slot - ((kFirstBlock << block) - kFirstBlock);
        } else {
            const uint32_t rest = slot - kGrowingSlots;
            block = kGrowingBlocks + rest / kLastBlock;
            offset = rest % kLastBlock;
        }
    }
    void AddBlock();

    std::vector<std::unique_ptr<TTreeItem[]>> FBlocks;
    // The slots the blocks hold, and how many of them were handed out.
    uint32_t FCapacity = 0;
    uint32_t FSlotCount = 0;
    uint32_t FCount = 0;
    uint32_t FFree = kNone;
};

}  // namespace molvex
