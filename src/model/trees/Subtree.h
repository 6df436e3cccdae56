#pragma once

#include <cstdint>

#include "command/Identifier.h"
#include "foundation/TypeEncoding.h"
#include "model/trees/TypeSubtree.h"

namespace molvex {

class TCommandAnswer;
class TDimension;
class THttpCommandStrings;
class TModelDatabase;
class TTextExport;
class TTree;
class TTreeItem;
class TTreeSum;

// A named selection of sums and items of one tree, in the order they were listed; the same sum or
// item may stand twice. Listings and consolidations show it in place of the whole tree. Its
// entries follow the tree: a sum renamed renames them, and entries whose sum or item left the
// tree go at the tree's next change of shape. Until then every reader passes over them, so an
// entry is shown only while the tree holds what it names. The tree's subtree list owns it; its
// captions are its own, its attributes are never used.
class TSubtree : public TIdentifier {
public:
    explicit TSubtree(TTree& tree);

    TTree& Tree() const { return *FTree; }
    TDimension& Dimension() const;
    TModelDatabase* Database() const;
    const TSubtreeItemArray& Items() const { return FItems; }

    // The entries of source replace the own; name, number and captions stay.
    void Assign(const TSubtree& source);
    void Clear() { FItems.clear(); }
    void AddSum(const TString& name);
    void AddItem(int32_t number);
    // The position of the first entry of that sum (trimmed, case ignored) or item; -1 when none.
    int FindSum(TStringView name) const;
    int FindItem(int32_t number) const;
    // What an entry names while the tree holds it: the sum of that name (never the top), or the
    // first placement of the item; nullptr otherwise.
    const TTreeSum* EntrySum(const TSubtreeItem& entry) const;
    const TTreeItem* EntryItem(const TSubtreeItem& entry) const;

    // ---- Following the tree ----
    // Drops the entries whose sum or item the tree no longer holds.
    void ChangeTree();
    // The entries of the sum (case ignored: a file may spell the name otherwise) take the new name.
    void ChangeTreeSum(TStringView oldName, TStringView newName);
    // Drops every item entry, or those of these items; the number dropped.
    int32_t DeleteItems();
    int32_t DeleteItems(const TIdentifierArray& items);

    // ---- Listings ----
    // The values of the subtree record: Subtree, Caption1 to Caption10, Items (every
    // entry, also those the tree no longer holds, but for the items the user may not see).
    void WriteRecord(TCommandAnswer& command) const;
    // Type, Name, Caption1 to Caption10 and Attributes of every entry the tree holds, sums whether
    // visible or not, items only unless sumsOnly and only those the user may see.
    void ShowSubtreeItems(TCommandAnswer& command, bool sumsOnly) const;

    // ---- Files ----
    // Subtrees/<dimension number>_<tree number>_<subtree number>.<ext>.
    TString FilePath(TStringView ext) const;
    // A missing file loads as nothing; entries of sums or items the tree does not hold are dropped.
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output) const;
    // The text copy of the export: Subtrees/<dimension number>#<dimension name>_<tree number>#<tree
    // name>_<subtree number>#<subtree name>.txt, a header and one row per entry the tree holds.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding) const;

private:
    TTree* FTree;
    TSubtreeItemArray FItems;
};

}  // namespace molvex
