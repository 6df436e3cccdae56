#pragma once

#include <vector>

#include "command/TypeIdentifier.h"
#include "foundation/TypeString.h"
#include "model/dimensions/Item.h"

namespace molvex {

class TDimension;
class THttpCommandStrings;
class TTree;

// One table as the dimension list sees it.
class TDimensionTable {
public:
    virtual ~TDimensionTable() = default;
    virtual const TString& TableName() const = 0;
    virtual bool IsFixedTable() const = 0;
    // Whether the table's storage holds the dimension.
    virtual bool HoldsDimension(const TDimension& dimension) const = 0;
    // Removes from items (sorted by number) every item that a record of the table uses on the
    // dimension; nothing when the table does not hold it.
    virtual void UnusedItems(const TDimension& dimension, TItemArray& items) const = 0;
};

// The database's tables and links, as the dimension list needs them when dimensions, items and
// trees go or change.
class TDimensionUsers {
public:
    virtual ~TDimensionUsers() = default;
    // Every table in list order.
    virtual std::vector<TDimensionTable*> Tables() = 0;
    // The tables named in names, each a comma list ("Not found." with Table=), all tables without
    // any.
    virtual bool ParseTables(const TStringList& names, THttpCommandStrings& output,
                             std::vector<TDimensionTable*>& tables) = 0;
    // Deletes every table holding the dimension, with its links.
    virtual void DeleteDimension(TDimension& dimension) = 0;
    // The links fixing one of the items (all items of the dimension without a list) go, then the
    // tables holding the dimension drop the items' records (are cleared).
    virtual void DeleteItems(TDimension& dimension) = 0;
    virtual void DeleteItems(TDimension& dimension, const TIdentifierArray& items) = 0;
    // The subtables of every table drop their filters on sums of these trees, which are deleted.
    virtual void DeleteTrees(const std::vector<TTree*>& trees) = 0;
    // A tree changed its shape, renamed one of its sums, or changed the items it holds: what the
    // tables keep of its sums (subtable filters) follows.
    virtual void ChangeTree(TTree& tree) = 0;
    virtual void ChangeTreeSum(TTree& tree, TStringView oldName, TStringView newName) = 0;
    virtual void ChangeTreeList(TTree& tree) = 0;
};

}  // namespace molvex
