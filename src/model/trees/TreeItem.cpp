/*
 * Finds a tree item's tree through its parent sum and copies placement values, leaving slot and
 * links alone.
 */
#include "model/trees/TreeItem.h"

#include "model/trees/TreeSum.h"

namespace molvex {

TTree& TTreeItem::Tree() const { return FParentSum->Tree(); }

void TTreeItem::Assign(const TTreeItem& source) {
    FFactor = source.FFactor;
    FTreeFactor = source.FTreeFactor;
    SetInvisible(source.Invisible());
}

}  // namespace molvex
