#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TypeString.h"
#include "model/trees/TypeSubtree.h"
#include "model/trees/TypeTree.h"
#include "storage/TreeRollup.h"
#include "storage/TypeRowState.h"

namespace molvex {

class TDimension;
class TDimensionList;
class THttpCommandStrings;
class TIdentifier;
class TLevelDimensions;
class TSubtree;
class TTree;
class TTreeKpiHashList;
class TTreeKpiList;
class TTreeSum;
class TUser;

// The nodes of one tree below one sum, as a consolidation along the tree lays them out: depth first
// in the sums' own order, each node's descendants directly after it with greater levels. When the
// sum is the tree's top the top is no node and its children are level 0; otherwise the sum is the
// only node of level 0. The nodes are plain arrays (the roll-up's parent, level, factor and sum
// flag, and per node its tree object, item number, invisible and KPI flags), taken from a compiled
// form of the whole tree that the tree keeps for its version, so a run of requests over an
// unchanged tree walks the model's nodes once. The table tree answer reads the same axis.
class TTreeAxis {
public:
    // Errors go to output; the tree items are those user may see.
    TTreeAxis(THttpCommandStrings& output, const TUser* user, const TLevelDimensions& levels,
              TDimensionList& dimensions);
    ~TTreeAxis();

    // The tree text ([Dimension].[Tree] or [Dimension].[Tree].[Sum]) must name exactly one sum ("Tree
    // is empty.", "Only one tree allowed." with Tree) of a dimension of the table ("Dimension not in
    // table."); a subtree name that is not blank must name a subtree of that tree ("Subtree not
    // found." with Subtree). The KPI indexes are made when the tree has KPI texts.
    bool Load(TStringView treeText, TStringView subtreeName, bool subtreeExpand);
    // What the consolidation storage sets instead of a Load.
    void SetTreeSum(const TTreeSum* sum);
    void SetSubtree(const TSubtree* subtree, bool expand) {
        FSubtree = subtree;
        FSubtreeExpand = expand;
    }

    // The nodes over the whole sum, with the tree items of the items the caller may see; with a
    // non-empty items array (ascending item numbers) only those items' tree items. hasInvisible
    // tells whether a node is invisible.
    void Fill(bool& hasInvisible);
    void Fill(const std::vector<int32_t>& items);
    void Fill(const std::vector<int32_t>& items, bool& hasInvisible);
    // Removes the sums that are left without a node below them (KPI sums stay); parent indexes are
    // not renumbered, so only levels may be relied on afterwards.
    void DeleteEmptySums();
    // The first node of the subtree entry's sum or item, or -1.
    int32_t FindSubtree(const TSubtreeItem& entry) const;

    int32_t Count() const { return FRollup.Count(); }
    const TTreeSum* TreeSum() const { return FTreeSum; }
    TTree* Tree() const;
    TDimension* Dimension() const;
    const TSubtree* Subtree() const { return FSubtree; }
    bool SubtreeExpand() const { return FSubtreeExpand; }

    // ---- The nodes ----
    const TTreeRollupAxis& Rollup() const { return FRollup; }
    const TTreeObject& Object(int32_t node) const { return FObjects[static_cast<size_t>(node)]; }
    int32_t Parent(int32_t node) const { return FRollup.Parent[static_cast<size_t>(node)]; }
    int32_t Level(int32_t node) const { return FRollup.Level[static_cast<size_t>(node)]; }
    double Factor(int32_t node) const { return FRollup.Factor[static_cast<size_t>(node)]; }
    bool IsSum(int32_t node) const { return FRollup.IsSum[static_cast<size_t>(node)] != 0; }
    bool IsKpi(int32_t node) const { return FIsKpi[static_cast<size_t>(node)] != 0; }
    bool Invisible(int32_t node) const { return FInvisible[static_cast<size_t>(node)] != 0; }
    // The dimension item of a tree item node; -1 for a sum.
    int32_t Item(int32_t node) const { return FItems[static_cast<size_t>(node)]; }
    // The sum, or the dimension item of a tree item; nullptr for the "All" node.
    const TIdentifier* Identifier(int32_t node) const;
    // The node as a row's state; its AxisObject is the node's own index.
    TTreeAxisValue Value(int32_t node, bool empty) const;
    // "All" for the node without an object, else its object's text for the format.
    TString Format(int32_t node, TStringView format, bool addName, bool nameWhenEmpty) const;

    // ---- KPI indexes (nullptr unless the tree has KPI texts) ----
    const TTreeKpiHashList* KpiItemHash() const { return FKpiItemHash.get(); }
    const TTreeKpiList* KpiItemList() const { return FKpiItemList.get(); }
    const TTreeKpiHashList* KpiSumHash() const { return FKpiSumHash.get(); }
    const TTreeKpiList* KpiSumList() const { return FKpiSumList.get(); }

private:
    struct TForm;

    // The tree's compiled form at its current version, made now or taken from the tree.
    std::shared_ptr<const TForm> Form() const;
    void Clear();
    void AddNode(const TTreeObject& object, int32_t parent, int32_t level, double factor, int32_t item, bool isSum,
                 bool invisible, bool isKpi, bool& hasInvisible);

    THttpCommandStrings& FOutput;
    const TUser* FUser;
    const TLevelDimensions& FLevels;
    TDimensionList& FDimensions;
    const TTreeSum* FTreeSum = nullptr;
    const TSubtree* FSubtree = nullptr;
    bool FSubtreeExpand = false;

    TTreeRollupAxis FRollup;
    std::vector<TTreeObject> FObjects;
    std::vector<int32_t> FItems;
    std::vector<uint8_t> FInvisible;
    std::vector<uint8_t> FIsKpi;

    std::unique_ptr<TTreeKpiHashList> FKpiItemHash;
    std::unique_ptr<TTreeKpiList> FKpiItemList;
    std::unique_ptr<TTreeKpiHashList> FKpiSumHash;
    std::unique_ptr<TTreeKpiList> FKpiSumList;
};

}  // namespace molvex
