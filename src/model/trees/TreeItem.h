#pragma once

#include <cstdint>

namespace molvex {

class TItem;
class TTree;
class TTreeSum;

// One place of a dimension item in a tree: the item under one sum, with a factor and an invisible
// flag. Tree items live in their tree's pool (TTreeItemPool), never one heap object each, and keep
// their address for as long as they stand in the tree; a tree item is made and freed only through
// its sum. The tree factor is the product of the factors from the top down to the item, as the
// last recount left it.
class TTreeItem {
public:
    TTreeItem() = default;
    TTreeItem(const TTreeItem&) = delete;
    TTreeItem& operator=(const TTreeItem&) = delete;

    TTree& Tree() const;
    TTreeSum* ParentSum() const { return FParentSum; }
    TItem* Item() const { return FItem; }
    double Factor() const { return FFactor; }
    void SetFactor(double factor) { FFactor = factor; }
    double TreeFactor() const { return FTreeFactor; }
    void SetTreeFactor(double factor) { FTreeFactor = factor; }
    bool Invisible() const { return (FSlotFlags & kInvisibleBit) != 0; }
    void SetInvisible(bool invisible) {
        FSlotFlags = invisible ? FSlotFlags | kInvisibleBit : FSlotFlags & ~kInvisibleBit;
    }
    // The factor, tree factor and invisible flag of source. The item stays the one the tree item
    // was made for: the indexes of its tree find it by that item.
    void Assign(const TTreeItem& source);
    // The item's slot in its tree's pool.
    uint32_t Slot() const { return FSlotFlags & ~kInvisibleBit; }

private:
    friend class TTreeItemPool;
    friend class TTreeItemHashList;
    static constexpr uint32_t kInvisibleBit = 0x80000000u;

    // nullptr while the slot is free.
    TItem* FItem = nullptr;
    TTreeSum* FParentSum = nullptr;
    double FFactor = 1.0;
    double FTreeFactor = 0.0;
    // The slot, and the invisible flag in the top bit.
    uint32_t FSlotFlags = 0;
    // The next tree item of the same hash bucket, or the next free slot.
    uint32_t FNext = 0;
};

}  // namespace molvex
