#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "command/Identifier.h"
#include "command/NameHashList.h"
#include "foundation/TypeEncoding.h"
#include "model/trees/TreeItemHashList.h"
#include "model/trees/TreeItemPool.h"
#include "model/trees/TreeSum.h"
#include "model/trees/TypeTree.h"

namespace molvex {

class TCommandUser;
class TCommandAnswer;
class TDataCommand;
class TDimension;
class THttpCommandStrings;
class TModelDatabase;
class TSubtree;
class TSubtreeList;
class TTextExport;

// The tree item commands: the sum a new item goes under (Sum, "<Top>" or "Top" for the top) and
// the Item lines, comma lists of [item], [item].[factor] or [item].[factor].[invisible]; a delete
// names the items alone.
struct TTreeItemsOptions {
    TString Sum{};
    TStringList Items{};
};

// What a consolidation compiles of a tree to read it faster, kept by the tree (CompiledForm); each
// maker derives the form it reads.
class TTreeCompiledForm {
public:
    virtual ~TTreeCompiledForm() = default;
};

// A named hierarchy over the items of one dimension: sums, whose top is the tree's own and is
// named "<Top>" or "Top" where a command allows it, and tree items that place dimension items under
// sums with factors. The tree owns every node in two tables (sums by slot, tree items in a pool of
// blocks), finds sums by name and tree items by item number, and keeps its counters and the tree
// factors of its nodes up to date through one recount (Recalculate) that every change ends with.
// Every walk over the nodes is iterative, so a tree of any depth is loaded, saved, listed and freed
// without deep recursion.
class TTree : public TIdentifier {
public:
    explicit TTree(TDimension& dimension);
    ~TTree() override;

    TDimension& Dimension() const { return *FDimension; }
    TModelDatabase* Database() const;
    TTreeSum& Top() const { return *FTop; }
    bool AddNewItems() const { return FAddNewItems; }
    // A tree of a fixed dimension keeps false.
    void SetAddNewItems(bool addNewItems);
    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; }
    bool HasFactor() const { return FHasFactor; }
    bool HasKpi() const { return FHasKpi; }
    // As the last recount left them: the sums with the top, the tree items, and the deepest level
    // (the top's children are level 1).
    int32_t Sums() const { return FSums; }
    int32_t Items() const { return FItems; }
    int32_t MaxLevel() const { return FMaxLevel; }
    const TNameHashList<TTreeSum>& SumHash() const { return FSumHash; }
    const TTreeItemHashList& ItemHash() const { return FItemHash; }
    const TTreeItemPool& ItemPool() const { return FItemPool; }
    // The tree's subtrees, saved, loaded and freed with it.
    TSubtreeList& Subtrees() const { return *FSubtrees; }

    // Counts the changes of the tree: every change of its sums, tree items, factors, order,
    // invisible flags or KPI texts ends with a recount, which counts one more. A form compiled from
    // the tree is current while the count is the one it was made at.
    uint64_t Version() const { return FVersion; }
    // The compiled form a consolidation made of the tree, kept for the readers that come after it
    // while the tree stays unchanged: nullptr when none was made at the current version. Readers
    // share the database's read lock, so the slot has a lock of its own; the maker knows its type.
    std::shared_ptr<const TTreeCompiledForm> CompiledForm() const;
    void SetCompiledForm(uint64_t version, std::shared_ptr<const TTreeCompiledForm> form) const;

    // The node of a slot, as a sum's list names it.
    TTreeSum& SumAt(uint32_t slot) const { return *FSumSlots[slot]; }
    TTreeItem& ItemAt(uint32_t slot) const { return FItemPool[slot]; }

    // ---- Lookups ----
    // The sum of that name, never the top; with top, an empty name, "<Top>" or "Top" give the top.
    TTreeSum* FindSum(TStringView name) const;
    TTreeSum* FindSum(TStringView name, bool top) const;
    // The first placement of the dimension item of that name, or of that item.
    TTreeItem* FindItem(TStringView name) const;
    TTreeItem* FindItem(const TItem& item) const;
    // Every sum and tree item of that name, depth first from the top's children; with top, "<Top>"
    // or "Top" give the top alone. False when none.
    bool FindName(TStringView name, bool top, TTreeObjectArray& objects) const;
    // Removes from items every item that stands in the tree, the others keeping their order.
    void UnusedItems(TItemArray& items) const;
    // Each name as a sum (no top alias), else as the item of a tree item; sums and tree items are
    // inserted in name order, each name once. A name that is neither: "Sum or item not in tree."
    // with Sum/Item=.
    bool ParseTreeSumsItems(THttpCommandStrings& output, const TStringList& names, TTreeSumArray& treeSums,
                            TTreeItemArray& treeItems) const;
    // The sums, the top first and every sum before the sums below it, children in list order.
    TTreeSumArray SumsTopFirst() const;

    // Visits the nodes below start depth first in list order, on an explicit stack: sum(sum, level)
    // answers whether to go below that sum, item(treeItem, level) takes a tree item; the children
    // of start are level 1. The visits must not change the tree.
    template <typename TSumVisit, typename TItemVisit>
    void Walk(const TTreeSum& start, TSumVisit sum, TItemVisit item) const {
        struct TFrame {
            const TTreeSum* Sum;
            size_t Next;
        };
        std::vector<TFrame> stack{{&start, 0}};
        while (!stack.empty()) {
            TFrame& frame = stack.back();
            if (frame.Next == frame.Sum->List().size()) {
                stack.pop_back();
                continue;
            }
            const TTreeNode node = frame.Sum->List()[frame.Next++];
            const auto level = static_cast<int32_t>(stack.size());
            if (!node.IsSum()) {
                item(ItemAt(node.Slot()), level);
                continue;
            }
            TTreeSum& child = SumAt(node.Slot());
            if (sum(child, level)) stack.push_back({&child, 0});
        }
    }

    // Room for that many tree items in all, for a caller that appends many (a build, a bulk
    // creation): the pool and the item hash are sized once.
    void Reserve(int32_t items);

    // ---- Counters ----
    // Counts the sums, tree items and levels, and sets every node's tree factor, in linear passes;
    // it also sorts what bulk appends left in the sums' item lists.
    void Recalculate();
    // The counters and tree factor after one tree item was appended under the top.
    void CountNewTopItem(TTreeItem& treeItem);

    // ---- Editing ----
    // The sum commands read their parameters from the command and answer through it.
    void CreateTreeSum(TDataCommand& command);
    void EditTreeSum(TDataCommand& command);
    // The others write their error into the output lines and leave the answer to their caller: the
    // sums deleted (of the comma lists of sums), the tree items created, edited or deleted.
    std::optional<int32_t> DeleteTreeSum(const TStringList& sums, THttpCommandStrings& output);
    std::optional<int32_t> CreateTreeItem(const TTreeItemsOptions& options, THttpCommandStrings& output);
    std::optional<int32_t> EditTreeItem(const TTreeItemsOptions& options, THttpCommandStrings& output);
    std::optional<int32_t> DeleteTreeItem(const TTreeItemsOptions& options, THttpCommandStrings& output);
    // The content of source below the top, with the top's builder and sort; recounted.
    void Assign(const TTree& source);
    // Trades everything below the tops, and the tops' own values, with source: a tree built apart
    // (by an import) takes the place of the content at once, without a copy, and source keeps the
    // former content, to be freed with it. Neither tree is recounted or told.
    void ExchangeContent(TTree& source);
    // Removes every sum left without children, bottom up, never the top; the number removed.
    int32_t Clean();
    // Everything below the top goes; the top keeps its builder and sort.
    void Clear();
    // Every tree item, or those of these items, wherever they stand; the number removed.
    int32_t DeleteItems();
    int32_t DeleteItems(const TIdentifierArray& items);

    // ---- Builds ----
    // The sums with a builder, the top first and every sum before those below it, each with the
    // items its builder finds (TTreeSum::Build). False at the first builder that fails, its error
    // written; the tree is not touched either way.
    bool Build(THttpCommandStrings& output, TTreeSumBuildArray& builds) const;
    // Places what Build found: each sum's direct tree items replaced, then one recount, so the
    // counters and every tree factor are current; the number of tree items placed.
    int32_t ApplyBuild(const TTreeSumBuildArray& builds);

    // What the rest of the database is told when the tree changed: its shape (ChangeTree), the
    // name of a sum, or the items it holds (ChangeTreeList).
    void ChangeTree();
    void ChangeTreeSum(TStringView oldName, TStringView newName);
    void ChangeTreeList();

    // ---- Listings ----
    // The values of the tree record: Tree, Caption1 to Caption10, AddNewItems, Default, Builder,
    // BuilderSort, Sums, Items (the tree items the user may see), MaxLevel, Subtrees.
    void WriteRecord(TCommandAnswer& command) const;
    // The tree items of the items the command's user may see: Items() without a restriction.
    int32_t PermittedCount(const TCommandUser* caller) const;
    void ShowTreeHierarchy(TCommandAnswer& command, bool invisibles, bool unique) const;
    void ShowTreeItem(TCommandAnswer& command, TStringView name) const;
    // The rows below start (the top when nullptr) down to maxLevel (0 or less: all levels).
    void ShowTreeItems(TCommandAnswer& command, int32_t maxLevel, bool sumsOnly, bool invisibles,
                       const TTreeSum* start) const;
    void ShowTreeSumItems(TCommandAnswer& command, TStringView sum) const;
    // The rows of a subtree's entries, all of level 1, in entry order: the entries the tree holds
    // (an item at its first placement), with the listing's other rules.
    void ShowTreeItems(TCommandAnswer& command, const TSubtree& subtree, bool sumsOnly, bool invisibles) const;

    // ---- Files ----
    // Trees/<dimension number>_<tree number>.tdat; loading and saving go on to the subtrees.
    TString FilePath(TStringView ext) const;
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);
    // The text copy of the export: Trees/<dimension number>#<dimension name>_<tree number>#<tree
    // name>.txt.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding) const;

private:
    friend class TTreeSum;

    // Everything below the top goes, and the top's own rows; its builder stays.
    void EmptyContent();
    // Node tables.
    TTreeSum& NewSum(TTreeSum& parentSum);
    TTreeItem& NewItem(TTreeSum& parentSum, TItem& item, double factor, bool invisible);
    void AddHash(TTreeSum& sum);
    void DeleteHash(TTreeSum& sum);
    void RenameSum(TTreeSum& sum, const TString& name);
    // Frees the sum with every node below it; its parent's list is the caller's.
    void FreeSubtree(TTreeSum& sum);
    void FreeItem(TTreeItem& treeItem);
    void SortItemLists();

    // Editing parameters.
    bool ReadSumParameters(TDataCommand& command, bool create, TTreeSum*& parent, TString& name,
                           TCaptionArray& captions, double& factor, bool& invisible, TString& kpi, TString& builder,
                           TTreeBuilderSortArray& sort) const;
    bool ReadItemParameters(THttpCommandStrings& output, const TStringList& values, TTreeItemInfoArray& infos) const;

    TDimension* FDimension;
    std::vector<std::unique_ptr<TTreeSum>> FSumSlots;
    std::vector<uint32_t> FFreeSumSlots;
    TTreeItemPool FItemPool;
    TTreeItemHashList FItemHash;
    TNameHashList<TTreeSum> FSumHash;
    TTreeSum* FTop = nullptr;
    bool FAddNewItems = false;
    bool FDefault = false;
    bool FHasFactor = false;
    bool FHasKpi = false;
    int32_t FSums = 0;
    int32_t FItems = 0;
    int32_t FMaxLevel = 0;
    std::unique_ptr<TSubtreeList> FSubtrees;
    uint64_t FVersion = 0;
    mutable std::mutex FCompiledMutex;
    mutable uint64_t FCompiledVersion = 0;
    mutable std::shared_ptr<const TTreeCompiledForm> FCompiled;
};
using TTreeArray = std::vector<TTree*>;

}  // namespace molvex
