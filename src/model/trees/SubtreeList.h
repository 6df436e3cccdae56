#pragma once

#include <cstdint>

#include "model/dimensions/DimensionObjectList.h"

namespace molvex {

class TDataCommand;
class TModelDatabase;
class TSubtree;
class TTextExport;
class TTree;
struct TSetSubtreeItemsOptions;

extern template class TDimensionObjectList<TSubtree, TTree>;

// The subtrees of one tree, numbered and named; its key word is "Subtree". Every tree owns one: it
// is saved and loaded with its tree and freed with it, and the tree hands it its changes so the
// entries follow. It runs the subtree commands once the dimension list has checked the user's
// right on the dimension and the tree list has found the tree; each runs under the database lock
// its API command declares (write for the changes, read for the listings and the export).
class TSubtreeList : public TDimensionObjectList<TSubtree, TTree> {
public:
    explicit TSubtreeList(TTree& tree);
    ~TSubtreeList() override;

    TTree& Tree() const;

    // The tree's changes, handed to every subtree.
    void ChangeTree();
    void ChangeTreeSum(TStringView oldName, TStringView newName);

    // The commands on the list. Create, copy and edit answer with records; the others with "OK"
    // (and Records, Errors where counted). A command on one subtree names the subtree's own
    // operation in its declaration.
    // Every Subtree line, each a comma list; a name given twice counts once. Fixed subtrees are
    // refused. Clear empties them, Delete deletes them (Records: how many).
    void ClearSubtree(TDataCommand& command);
    void DeleteSubtree(TDataCommand& command);
    TSubtree* CopySubtree(TDataCommand& command);
    TSubtree* CreateSubtree(TDataCommand& command);
    void EditSubtree(TDataCommand& command);
    // The subtree takes the entries of the rows only when they all went through (with
    // IgnoreErrors, those that did); a subtree made for them with Create joins the list only then.
    void SetSubtreeItems(const TSetSubtreeItemsOptions& options, TDataCommand& command);

    // Subtrees/<dimension number>_<tree number>_List.tdat, then every subtree's own file in number
    // order.
};

}  // namespace molvex
