#pragma once

#include <cstdint>

#include "command/Identifier.h"
#include "model/dimensions/Item.h"
#include "model/trees/TreeItemList.h"
#include "model/trees/TypeTree.h"
#include "model/trees/TypeTreeBuilder.h"

namespace molvex {

class THttpCommandStrings;
class TTree;
class TTreeItem;

// An inner node of a tree: a name unique in its tree (the top's is empty), ten captions, a factor,
// an invisible flag, a KPI text and a builder with its sort, and its children, sums and tree items
// mixed in their order. The tree owns every node; a sum's list refers to its children by their
// slots, and a child is made and freed only through its sum, which keeps the tree's indexes in step.
// The tree factor is the product of the factors from the top down to the sum, as the last recount
// left it.
class TTreeSum : public TIdentifier {
public:
    TTreeSum(TTree& tree, TTreeSum* parentSum, uint32_t slot);
    ~TTreeSum() override;

    TTree& Tree() const { return *FTree; }
    TTreeSum* ParentSum() const { return FParentSum; }
    bool IsTop() const { return FParentSum == nullptr; }
    // The sum's slot in its tree.
    uint32_t Slot() const { return FSlot; }
    const TTreeNodeArray& List() const { return FList; }
    const TTreeItemList& ItemList() const { return FItemList; }
    // The number of children.
    size_t Count() const { return FList.size(); }
    // The child at a position: a sum, or nullptr for a tree item, and the reverse.
    TTreeSum* SumAt(size_t index) const;
    TTreeItem* ItemAt(size_t index) const;

    double Factor() const { return FFactor; }
    void SetFactor(double factor) { FFactor = factor; }
    double TreeFactor() const { return FTreeFactor; }
    void SetTreeFactor(double factor) { FTreeFactor = factor; }
    bool Invisible() const { return FInvisible; }
    void SetInvisible(bool invisible) { FInvisible = invisible; }
    const TString& Kpi() const { return FKpi; }
    void SetKpi(TString kpi) { FKpi = std::move(kpi); }
    const TString& Builder() const { return FBuilder; }
    void SetBuilder(TString builder) { FBuilder = std::move(builder); }
    const TTreeBuilderSortArray& BuilderSort() const { return FBuilderSort; }
    void SetBuilderSort(TTreeBuilderSortArray sort) { FBuilderSort = std::move(sort); }

    // Name, captions, options, factor, tree factor, invisible flag, KPI, builder and sort of source;
    // not the children and not the parent. For a sum that is not yet in its tree's name index.
    void Assign(const TTreeSum& source);

    // A new last child: a sum of that name (entered in the tree's name index), or a tree item of
    // the item. AddItem makes nothing and answers nullptr when the sum holds the item already.
    TTreeSum& AddSum(const TString& name);
    TTreeItem* AddItem(TItem& item, double factor = 1.0, bool invisible = false);
    // The bulk form of AddItem for loads and builds: unchecked, and placed in the sorted item list
    // only by the next recount. The caller gives each item at most once.
    TTreeItem& AppendItem(TItem& item, double factor = 1.0, bool invisible = false);
    // Room for that many more children, that many of them tree items.
    void Reserve(size_t children, size_t items);

    // Removes the child with everything below it, and frees it.
    void DeleteObject(size_t index);
    void DeleteObject(TTreeSum& sum);
    void DeleteObject(TTreeItem& treeItem);
    // Removes every direct tree item, child sums staying; the number removed.
    int32_t DeleteItems();
    // Removes every child, last first.
    void Clear();
    // A sum moves under another parent with everything below it, its index entries kept: removed
    // from its parent's list, then appended to its new parent's.
    void RenameRemoveObject(TTreeSum& sum);
    void RenameAppendObject(TTreeSum& sum);

    // Whether sum is a proper ancestor: false for nullptr and for the sum itself.
    bool HasParentSum(const TTreeSum* sum) const;
    // Whether a direct child places the item, and which.
    bool HasItem(const TItem& item) const;
    TTreeItem* FindTreeItem(const TItem& item) const;

    // The items below the sum, depth first in list order, appended (after emptying items with
    // clear). Without nullFactor a sum of factor 0 is left out with everything below it, the sum
    // itself included, and a tree item of factor 0 too. An item under two sums is there twice.
    void GetItems(bool clear, bool nullFactor, TItemArray& items) const;
    // One entry per tree item below the sum, depth first: its factor times the factors of the sums
    // between it and this sum, this sum's own not applied.
    void GetItemFactors(TItemFactorArray& itemFactors) const;

    // ---- Builds ----
    // Whether the sum has a builder: a text that is not blank.
    bool HasBuilder() const;
    // The items of the dimension the builder finds, ordered by their sort keys ignoring case and,
    // among equal keys, by item number: none is dropped. False when the builder fails, its error
    // ("Invalid builder.") written with TreeSum naming the sum ("<Top>" for the top).
    bool Build(THttpCommandStrings& output, TItemArray& items) const;
    // The direct tree items replaced by new ones for items (factor 1, visible), child sums staying;
    // they take their places in the item list and their tree factors at the tree's next recount.
    // changed when the sum had tree items or has some now; the number placed.
    int32_t ReplaceItems(const TItemArray& items, bool& changed);

private:
    friend class TTree;

    TTree* FTree;
    TTreeSum* FParentSum;
    uint32_t FSlot;
    TTreeNodeArray FList;
    TTreeItemList FItemList;
    double FFactor = 1.0;
    double FTreeFactor = 1.0;
    bool FInvisible = false;
    TString FKpi;
    TString FBuilder;
    TTreeBuilderSortArray FBuilderSort;
};

}  // namespace molvex
