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

// The trees of one dimension, numbered and named. Its key word is "Tree", and "<Default>" names
// the dimension's default tree wherever a tree is resolved with a command (not by Copy and Edit
// Tree). The list keeps one tree the default, hands new items to the trees that take them under
// their top, takes deleted items out of every tree, and runs the tree commands: it finds the tree
// a command names and does the work itself or hands the command to the tree. The dimension list
// has checked the user's right on the dimension before; each command runs under the database lock
// its API command declares (write for the changes, read for the listings).
class TTreeList : public TDimensionObjectList {
public:
    explicit TTreeList(TDimension& dimension);
    ~TTreeList() override;

    TTree& Tree(size_t index) const;
    // The first tree in number order that carries the Default flag; nullptr when none does.
    TTree* GetDefault() const;

    // The tree parsers, each taking "<Default>" (trimmed, any case) for the default tree: "No
    // default tree." when there is none. The outputs' parser (slot 6) knows no default.
    using TDimensionObjectList::ParseIdentifier;
    using TDimensionObjectList::ParseIdentifiers;
    bool ParseIdentifier(TDataCommand& command, bool fixed, TIdentifier*& identifier) const override;
    bool ParseIdentifier(TDataCommand& command, TStringView text, TIdentifier*& identifier) const override;
    bool ParseIdentifier(TStringView text, TIdentifier*& identifier) const override;
    // All Tree lines: the trees in number order, each once.
    bool ParseIdentifiers(TDataCommand& command, bool fixed, TIdentifierArray& identifiers) const override;
    // One comma list: the trees in the order first named.
    bool ParseIdentifiers(TDataCommand& command, TStringView text, TIdentifierArray& identifiers) const override;

    // A new item of the dimension, appended under the top of every tree that takes new items.
    void AddNewItem(TItem& item);
    // Every item, or the given ones, leave every tree, counters recounted. Fixed trees too: a tree
    // must never keep an item that is freed.
    void DeleteItems();
    void DeleteItems(const TIdentifierArray& items);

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

    // Trees/<dimension number>_List.tdat, then every tree's own file in number order.
    bool LoadFile(TDataCommand& command);
    bool SaveFile(TDataCommand& command);
    // The trees' text copies of the export, each followed by its subtrees'; every one is written
    // even when one fails.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding);

private:
    // The default rule: a tree that took the flag takes it from the first other that has it;
    // otherwise, when no tree has it, the tree named like the dimension gets it, else the tree
    // whose name sorts first.
    void UpdateDefault(TTree* tree);
    // A text that names the default tree.
    static bool IsDefaultReference(TStringView text);
    // One name resolved as the command parsers resolve it, with the refusal of a fixed tree.
    bool ResolveTree(TDataCommand& command, TStringView text, bool fixed, TTree*& tree) const;
    // The command's tree (the first Tree line, "<Default>" taken, fixed trees allowed) handed to
    // run, under the guard of the operation.
    template <typename F>
    void OnTree(TDataCommand& command, TStringView guard, F run);
    TString FilePath(TStringView ext) const;
};

}  // namespace molvex
