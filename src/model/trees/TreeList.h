#pragma once

#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "model/dimensions/DimensionObjectList.h"

namespace molvex {

class TDataCommand;
class TDimension;
class TItem;
class TTextExport;
class TSubtree;
class TTree;
struct TSetSubtreeItemsOptions;
struct TSetTreeItemsOptions;
struct TSubtreeExportOptions;
struct TSubtreeImportOptions;
struct TTreeExportOptions;
struct TTreeImportOptions;

template <>
inline constexpr bool kDefaultFlagged<TTree> = true;
extern template class TDimensionObjectList<TTree>;

// The trees of one dimension, numbered and named. Its key word is "Tree", and "<Default>" names
// the dimension's default tree wherever a tree is resolved with a command (not by Copy and Edit
// Tree). The list keeps one tree the default, hands new items to the trees that take them under
// their top, takes deleted items out of every tree, and runs the tree commands: it finds the tree
// a command names and does the work itself or hands the command to the tree. The dimension list
// has checked the user's right on the dimension before; each command runs under the database lock
// its API command declares (write for the changes, read for the listings).
class TTreeList : public TDimensionObjectList<TTree> {
public:
    explicit TTreeList(TDimension& dimension);
    ~TTreeList() override;

    TDimension& Dimension() const;

    // The tree parsers take "<Default>" for the default tree: "No default tree." when there is
    // none. The outputs' parser (slot 6) knows no default.

    // A new item of the dimension, appended under the top of every tree that takes new items.
    // Deleted items leave every tree, fixed ones too (a tree must never keep an item that is
    // freed), counters recounted.
    void AddNewItem(TItem& item);

    // The tree commands. Create, copy, edit and the listings answer with records; the others with
    // "OK" (and "Records" where counted).
    // Every builder of the named trees runs before any tree changes: the first that fails answers
    // its error and no tree is changed. Records: the tree items placed.
    void BuildTree(TDataCommand& command);
    void CleanTree(TDataCommand& command);
    void ClearTree(TDataCommand& command);
    TTree* CopyTree(TDataCommand& command);
    TTree* CreateTree(TDataCommand& command, bool show);
    void DeleteTree(TDataCommand& command);
    void EditTree(TDataCommand& command);
    void CreateTreeSum(TDataCommand& command);
    void DeleteTreeSum(TDataCommand& command);
    void EditTreeSum(TDataCommand& command);
    void CreateTreeItem(TDataCommand& command);
    void DeleteTreeItem(TDataCommand& command);
    void EditTreeItem(TDataCommand& command);
    void ShowTreeHierarchy(TDataCommand& command);
    void ShowTreeItem(TDataCommand& command);
    void ShowTreeItems(TDataCommand& command);
    void ShowTreeSumItems(TDataCommand& command);
    void ShowTree(TDataCommand& command);
    void ShowTrees(TDataCommand& command);
    // The tree as delimited text. The export takes fixed trees; the import refuses them. Set Tree
    // Items finds its tree by name alone and, with Create, makes a missing one, which joins the
    // list (and the default rule) only when the rows went through.
    void ExportTree(const TTreeExportOptions& options, TDataCommand& command);
    void ImportTree(const TTreeImportOptions& options, TDataCommand& command);
    void SetTreeItems(const TSetTreeItemsOptions& options, TDataCommand& command);
    // The subtree commands: the command's tree (as the tree sum commands find it) hands the command to
    // its subtree list, under the guard of the operation.
    void ClearSubtree(TDataCommand& command);
    TSubtree* CopySubtree(TDataCommand& command);
    TSubtree* CreateSubtree(TDataCommand& command);
    void DeleteSubtree(TDataCommand& command);
    void EditSubtree(TDataCommand& command);
    void SetSubtreeItems(const TSetSubtreeItemsOptions& options, TDataCommand& command);
    void ShowSubtree(TDataCommand& command);
    void ShowSubtreeItems(TDataCommand& command);
    void ShowSubtrees(TDataCommand& command);
    void ImportSubtree(const TSubtreeImportOptions& options, TDataCommand& command);
    void ExportSubtree(const TSubtreeExportOptions& options, TDataCommand& command);

    // Trees/<dimension number>_List.tdat, then every tree's own file in number order. The text
    // copies of the export: each tree's followed by its subtrees'; every one is written even when
    // one fails.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding) const;
};

}  // namespace molvex
