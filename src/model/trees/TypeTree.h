#pragma once

#include <cstdint>
#include <vector>

namespace molvex {

class TItem;
class TTreeItem;
class TTreeSum;

// A child of a tree sum as the sum's list holds it: a sum or a tree item, by its slot in the tree's
// tables. Four bytes, so a sum of many items keeps a compact list.
class TTreeNode {
public:
    static TTreeNode OfSum(uint32_t slot) { return TTreeNode(slot | kSumBit); }
    static TTreeNode OfItem(uint32_t slot) { return TTreeNode(slot); }

    bool IsSum() const { return (FValue & kSumBit) != 0; }
    uint32_t Slot() const { return FValue & ~kSumBit; }
    bool operator==(const TTreeNode&) const = default;

private:
    static constexpr uint32_t kSumBit = 0x80000000u;
    explicit TTreeNode(uint32_t value) : FValue(value) {}
    uint32_t FValue;
};
using TTreeNodeArray = std::vector<TTreeNode>;

// A sum or a tree item of a tree (exactly one of the two), as references and name lookups give
// them.
struct TTreeObject {
    TTreeSum* Sum = nullptr;
    TTreeItem* TreeItem = nullptr;
    bool operator==(const TTreeObject&) const = default;
};
using TTreeObjectArray = std::vector<TTreeObject>;
using TTreeSumArray = std::vector<TTreeSum*>;
using TTreeItemArray = std::vector<TTreeItem*>;

// An item below a sum with the product of the factors between them.
struct TItemFactor {
    TItem* Item = nullptr;
    double Factor = 1.0;
};
using TItemFactorArray = std::vector<TItemFactor>;

// One requested placement of "Create Tree Item" and "Edit Tree Item".
struct TTreeItemInfo {
    TItem* Item = nullptr;
    double Factor = 1.0;
    bool Invisible = false;
};
using TTreeItemInfoArray = std::vector<TTreeItemInfo>;

// What a build places under one sum: the items its builder found, in the order they take.
struct TTreeSumBuild {
    TTreeSum* Sum = nullptr;
    std::vector<TItem*> Items;
};
using TTreeSumBuildArray = std::vector<TTreeSumBuild>;

}  // namespace molvex
