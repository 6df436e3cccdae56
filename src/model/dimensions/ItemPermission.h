#pragma once

#include <cstdint>
#include <vector>

#include "model/dimensions/Item.h"
#include "model/dimensions/TypeItemPermission.h"

namespace molvex {

class TDimension;
class TFileReader;
class TFileWriter;
class TTree;
class TTreeSum;

// One restriction of a role or a user to some items of a dimension: the sources it was given
// (tree sums, and single items sorted by number) and the permitted items resolved from them (List:
// their numbers, sorted, each once, so the item check searches one contiguous array). List is
// rebuilt whenever the sources or the trees behind them change. A restriction whose items are
// deleted stays and admits nothing, so losing its items never opens the dimension; one whose trees
// took its last source is dropped by its list (Empty).
class TItemPermission {
public:
    explicit TItemPermission(TDimension& dimension) : FDimension(&dimension) {}

    TDimension& Dimension() const { return *FDimension; }
    const std::vector<int32_t>& List() const { return FList; }
    const TSourceTreeSumArray& SourceSums() const { return FSourceSums; }
    const TItemArray& SourceItems() const { return FSourceItems; }
    size_t ListCount() const { return FList.size(); }
    size_t SourceSumsCount() const { return FSourceSums.size(); }
    size_t SourceItemsCount() const { return FSourceItems.size(); }
    bool Empty() const { return FList.empty() && FSourceSums.empty() && FSourceItems.empty(); }

    // Binary searches by item number.
    bool FindListItem(int32_t number) const;
    bool FindListItem(const TItem& item) const { return FindListItem(item.Number()); }
    bool FindSourceItem(const TItem& item) const;

    // The sources and List of another restriction.
    void Assign(const TItemPermission& source);
    // New sources (the items in any order, repeats allowed), List rebuilt from them.
    void SetSources(TSourceTreeSumArray sums, TItemArray items);
    // List becomes the items below every source sum that resolves (at any depth, factor 0 too)
    // and the source items: their numbers collected first, then sorted and freed of repeats once.
    void ListFromSource();

    // The tree changed its shape or its sums: the source sums it no longer has go, and List
    // follows the tree. False when no source sum names the tree.
    bool ChangeTree(const TTree& tree);
    // A sum of the tree took a new name; the source sums of the old name (compared exactly) follow.
    bool ChangeTreeSum(const TTree& tree, TStringView oldName, TStringView newName);
    // Tree items were added to or removed from the tree: List follows.
    bool ChangeTreeList(const TTree& tree);
    // The trees are deleted or cleared: every source sum of theirs goes and List follows.
    bool DeleteTree(const std::vector<TTree*>& trees);
    // A new item placed under the top of the tree joins List when the top is a source.
    bool AddTopItem(const TTree& tree, TItem& item);
    // Items of the dimension are deleted (sorted by number), or every item is: they leave List and
    // the source items.
    bool DeleteItems(const TItemArray& items);
    void DeleteItems();
    // After the trees were loaded: the source sums whose tree or sum is gone are dropped, and List
    // is rebuilt from the trees as they are. False without source sums, whose List stays as read.
    bool CheckSources();

    // The sum a source names in its tree: the top for kSourceTopSum, otherwise the sum of that
    // name; nullptr when the tree has none.
    static TTreeSum* ResolveSum(const TTree& tree, const TString& name);

    // The entry body of the items file: List, source sums, source items. Files of version 9 and
    // lower hold List alone, which becomes the source items too. Item numbers that name no item
    // of the dimension are dropped, and both item arrays are sorted and freed of repeats.
    bool LoadBody(TFileReader& reader, int32_t version);
    void SaveBody(TFileWriter& writer) const;

private:
    bool HasTree(int32_t tree) const;
    TTree* FindTree(int32_t number) const;

    TDimension* FDimension;
    std::vector<int32_t> FList;
    TSourceTreeSumArray FSourceSums;
    TItemArray FSourceItems;
};

}  // namespace molvex
