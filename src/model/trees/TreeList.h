#pragma once

#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "model/dimensions/DimensionObjectList.h"

namespace molvex {

class TDataCommand;
class TDimension;
class TItem;
class TTextExport;
class TTree;
struct TSetTreeItemsOptions;

template <>
inline constexpr bool kDefaultFlagged<TTree> = true;
extern template class TDimensionObjectList<TTree>;

// The trees of one dimension, numbered and named. Its key word is "Tree", and "<Default>" names
// the dimension's default tree wherever a tree is resolved with a command (not by Copy and Edit
// Tree). The list keeps one tree the default, hands new items to the trees that take them under
// their top, takes deleted items out of every tree, and runs the commands that make, change or list
// whole trees. The dimension list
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

    // The commands on the list (the listing is ShowList). Create, copy and edit answer with records; the others
    // with "OK" (and "Records" where counted). A command on one tree's sums, items, listings, text
    // or subtrees names the tree's own operation in its declaration.
    // Every builder of the named trees runs before any tree changes: the first that fails answers
    // its error and no tree is changed. Records: the tree items placed.
    void BuildTree(TDataCommand& command);
    void CleanTree(TDataCommand& command);
    void ClearTree(TDataCommand& command);
    TTree* CopyTree(TDataCommand& command);
    TTree* CreateTree(TDataCommand& command, bool show);
    void DeleteTree(TDataCommand& command);
    void EditTree(TDataCommand& command);
    // Set Tree Items finds its tree by name alone and, with Create, makes a missing one, which joins
    // the list (and the default rule) only when the rows went through.
    void SetTreeItems(const TSetTreeItemsOptions& options, TDataCommand& command);

    // Trees/<dimension number>_List.tdat, then every tree's own file in number order. The text
    // copies of the export: each tree's followed by its subtrees'; every one is written even when
    // one fails.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding) const;
};

}  // namespace molvex
