/*
 * Passes changes in trees, dimensions and items on to the subtables of one table. Tree changes are
 * first checked against the table's storage, once for the whole list, and go no further when the
 * dimension is not held. Deletions skip that check and reach every subtable.
 */
#include "model/subtables/SubtableList.h"

#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/trees/Tree.h"

namespace molvex {

TSubtableList::TSubtableList(TTable& table) : TTypedIdentifierList<TSubtable>(&table, u"Subtable", 1024), FTable(table) {}

TSubtableList::~TSubtableList() = default;

TSubtable* TSubtableList::FindSubtable(TStringView name) const { return FindName(StrTrimView(name)); }

// A date or time dimension never gets as far as the lookup by number: if the table has date
// dimension 5, date dimension 8 counts as held too.
bool TSubtableList::HoldsDimension(const TDimension& dimension) const {
    const TTableStorage& storage = FTable.Storage();
    if (dimension.IsDate()) return storage.FindDateDimension() >= 0;
    if (dimension.IsTime()) return storage.FindTimeDimension() >= 0;
    return storage.FindDimension(dimension.Number()) >= 0;
}

void TSubtableList::ChangeTree(const TTree& tree) {
    if (!HoldsDimension(tree.Dimension())) return;
    for (size_t index = 0; index < Count(); ++index) At(index).ChangeTree(tree);
}

void TSubtableList::ChangeTreeSum(const TTree& tree, TStringView oldName, TStringView newName) {
    // Both names are handed on, so each subtable can match entries that still carry the old one.
    if (!HoldsDimension(tree.Dimension())) return;
    for (size_t index = 0; index < Count(); ++index) At(index).ChangeTreeSum(tree, oldName, newName);
}

void TSubtableList::ChangeTreeList(const TTree& tree) {
    if (!HoldsDimension(tree.Dimension())) return;
    for (size_t index = 0; index < Count(); ++index) At(index).ChangeTreeList(tree);
}

void TSubtableList::DeleteTree(const std::vector<TTree*>& trees) {
    for (size_t index = 0; index < Count(); ++index) At(index).DeleteTree(trees);
}

void TSubtableList::DeleteDimension(const TDimension& dimension) {
    for (size_t index = 0; index < Count(); ++index) At(index).DeleteDimension(dimension);
}

void TSubtableList::DeleteDimensions(const std::vector<const TDimension*>& dimensions) {
    // Finishes one dimension across all subtables before it starts the next; an empty list changes
    // nothing.
    for (const TDimension* dimension : dimensions) DeleteDimension(*dimension);
}

void TSubtableList::DeleteItems(const std::vector<TItem*>& items) {
    for (size_t index = 0; index < Count(); ++index) At(index).DeleteItems(items);
}

void TSubtableList::DeleteAllItems(const TDimension& dimension) {
    for (size_t index = 0; index < Count(); ++index) At(index).DeleteAllItems(dimension);
}

}  // namespace molvex
