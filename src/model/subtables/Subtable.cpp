/*
 * Keeps what the user chose for a subtable, items and tree sums, in step with the item filters
 * derived from it. Reactions to tree and item changes edit the source vectors first and then,
 * where the filters may be affected, derive all of them again through FiltersFromSource and Build;
 * a dropped dimension takes its filters out in place. Filters stand in order of dimension number
 * and their items in order of item number, which the binary searches rely on. Source items need
 * their own order, by dimension and then item number, before AddSourceItem or DeleteItems searches
 * them.
 */
#include "model/subtables/Subtable.h"

#include <algorithm>

#include "foundation/HttpCommandStrings.h"
#include "model/dimensions/Dimension.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "model/trees/TreeSum.h"

namespace molvex {

namespace {

// The dimension number decides first, so item 9 of dimension 2 comes before item 1 of dimension 3.
// This keeps the items of a dimension together.
bool SourceItemLess(const TItem* left, const TItem* right) {
    const int32_t a = left->Dimension()->Number(), b = right->Dimension()->Number();
    return a != b ? a < b : left->Number() < right->Number();
}

}  // namespace

// ---- TSubtableFilter ------------------------------------------------------------------------------

bool TSubtableFilter::InsertItem(int32_t item) {
    // One search gives both the duplicate test and the insert position: 5 goes into {3, 7} at
    // index 1, while 7 finds itself and changes nothing.
    const auto at = std::lower_bound(Items.begin(), Items.end(), item);
    if (at != Items.end() && *at == item) return false;
    Items.insert(at, item);
    return true;
}

bool TSubtableFilter::FindItem(int32_t item) const { return std::binary_search(Items.begin(), Items.end(), item); }

// ---- TSubtableFilterList --------------------------------------------------------------------------

int64_t TSubtableFilterList::ItemsCount() const {
    int64_t count = 0;
    // An item is filed only under its own dimension, so adding up the list sizes counts no item
    // twice.
    for (const TSubtableFilter& filter : FList) count += static_cast<int64_t>(filter.Items.size());
    return count;
}

// Any date (time) dimension is held when the table holds some date (time) dimension: the cell
// storage maps a month filter onto a table keyed by day.
bool TSubtableFilterList::Accepts(const TDimension& dimension) const {
    const TTableStorage& storage = FTable->Storage();
    if (dimension.IsDate()) return storage.FindDateDimension() >= 0;
    if (dimension.IsTime()) return storage.FindTimeDimension() >= 0;
    return storage.FindDimension(dimension.Number()) >= 0;
}

bool TSubtableFilterList::AddItem(THttpCommandStrings& output, const std::vector<TItem*>& items) {
    for (TItem* item : items) {
        const TDimension& dimension = *item->Dimension();
        if (!Accepts(dimension)) {
            output.Error(u"Dimension not in table.");
            output.Value(u"Dimension", TStringView(dimension.Name()));
            return false;
        }
        // The filter is created only after Accepts has passed, so a refused item leaves no empty
        // filter behind.
        FindOrCreateFilter(dimension).InsertItem(item->Number());
    }
    return true;
}

bool TSubtableFilterList::AddItem(const std::vector<TItem*>& items) {
    for (TItem* item : items) {
        const TDimension& dimension = *item->Dimension();
        if (!Accepts(dimension)) return false;
        FindOrCreateFilter(dimension).InsertItem(item->Number());
    }
    return true;
}

bool TSubtableFilterList::AddItem(THttpCommandStrings& output, TItem& item) {
    return AddItem(output, std::vector<TItem*>{&item});
}

// Replaces all filters. Items may come in any order and more than once; sorting is left to the
// end, so FindFilter must not be used on the list until this returns.
void TSubtableFilterList::Build(const std::vector<TItem*>& items) {
    FList.clear();
    const TDimension* last = nullptr;
    TSubtableFilter* filter = nullptr;
    for (const TItem* item : items) {
        const TDimension* dimension = item->Dimension();
        // The filter is looked up only when the dimension differs from the previous item's. A
        // dimension can come back after another one, as in A, B, A, so the filters made so far are
        // searched before a new one is added. For a refused dimension the pointer stays null and
        // its following items are skipped without asking again.
        if (dimension != last) {
            last = dimension;
            const auto at = std::find_if(FList.begin(), FList.end(),
                                         [&](const TSubtableFilter& entry) { return entry.Dimension == dimension; });
            if (at != FList.end()) filter = &*at;
            else if (Accepts(*dimension)) filter = &FList.emplace_back(TSubtableFilter{dimension, {}});
            else filter = nullptr;
        }
        if (filter) filter->Items.push_back(item->Number());
    }
    for (TSubtableFilter& entry : FList) {
        // std::unique drops only equal neighbours, so the sort has to come first: {7, 3, 7}
        // becomes {3, 7, 7} and then {3, 7}.
        std::sort(entry.Items.begin(), entry.Items.end());
        entry.Items.erase(std::unique(entry.Items.begin(), entry.Items.end()), entry.Items.end());
    }
    // Until here the filters stand in the order their dimensions first appeared; the binary search
    // needs them by number.
    std::sort(FList.begin(), FList.end(), [](const TSubtableFilter& left, const TSubtableFilter& right) {
        return left.Dimension->Number() < right.Dimension->Number();
    });
}

void TSubtableFilterList::DeleteDimension(const TDimension& dimension) {
    size_t index = 0;
    if (FindFilter(dimension, index)) FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
}

void TSubtableFilterList::DeleteItems(const std::vector<TItem*>& items) {
    for (const TItem* item : items) {
        size_t index = 0;
        if (!FindFilter(*item->Dimension(), index)) continue;
        std::vector<int32_t>& list = FList[index].Items;
        const auto at = std::lower_bound(list.begin(), list.end(), item->Number());
        if (at == list.end() || *at != item->Number()) continue;
        list.erase(at);
        // A filter must not outlive its last item. The erase invalidates the reference to its
        // list, which is taken anew for the next item.
        if (list.empty()) FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

const TSubtableFilter* TSubtableFilterList::FindFilter(const TDimension& dimension) const {
    size_t index = 0;
    return FindFilter(dimension, index) ? &FList[index] : nullptr;
}

// With filters for dimensions 2 and 5, number 4 gives false and index 1, and number 9 gives false
// and index 2. The search reads the number of the dimensions held, so these must still exist.
bool TSubtableFilterList::FindFilter(const TDimension& dimension, size_t& index) const {
    const int32_t number = dimension.Number();
    const auto at = std::lower_bound(FList.begin(), FList.end(), number, [](const TSubtableFilter& filter, int32_t key) {
        return filter.Dimension->Number() < key;
    });
    index = static_cast<size_t>(at - FList.begin());
    return at != FList.end() && at->Dimension->Number() == number;
}

// A new filter is returned empty, and the caller must put an item in it at once. The reference
// holds only until a filter is next added or removed.
TSubtableFilter& TSubtableFilterList::FindOrCreateFilter(const TDimension& dimension) {
    size_t index = 0;
    if (!FindFilter(dimension, index))
        FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), TSubtableFilter{&dimension, {}});
    return FList[index];
}

// ---- TSubtable ------------------------------------------------------------------------------------

TSubtable::TSubtable(TTable& table) : FTable(&table), FFilters(table) {}

TSubtable::~TSubtable() = default;

// Changes the source alone; the filters do not show the item until they are rebuilt or it is added
// to them as well.
bool TSubtable::AddSourceItem(TItem& item) {
    const auto at = std::lower_bound(FSourceItems.begin(), FSourceItems.end(), &item, SourceItemLess);
    if (at != FSourceItems.end() && *at == &item) return false;
    FSourceItems.insert(at, &item);
    return true;
}

// The filters are derived against this subtable's own table: an item that table does not take is
// copied into the source but gets no filter.
void TSubtable::Assign(const TSubtable& other) {
    FSourceSums = other.FSourceSums;
    FSourceItems = other.FSourceItems;
    FiltersFromSource();
}

// Source and filters go together; with the source left in place, the next rebuild would bring the
// filters back.
void TSubtable::Clear() {
    FFilters.Clear();
    FSourceSums.clear();
    FSourceItems.clear();
}

// Factors play no part in a subtable: a sum of factor 0 and the items below it are in.
// A sum's items come in tree order, not by number: they are collected and each filter sorted once.
// An item the table cannot take keeps out no other item.
void TSubtable::FiltersFromSource() {
    TItemArray items;
    for (const TSourceDimensionTreeSum& entry : FSourceSums) {
        if (!entry.Dimension) continue;
        const TTree* tree = entry.Dimension->Trees().Find(entry.Tree);
        // A sum that cannot be found adds no items but keeps its entry in the source, so a later
        // rebuild tries it again.
        const TTreeSum* sum = tree ? tree->FindSum(entry.Sum) : nullptr;
        if (sum) sum->GetItems(false, true, items);
    }
    // An item chosen directly and also lying below a chosen sum is in the array twice; Build keeps
    // it once.
    items.insert(items.end(), FSourceItems.begin(), FSourceItems.end());
    FFilters.Build(items);
}

void TSubtable::SetSortedSourceItems(std::vector<TItem*> items) {
    std::sort(items.begin(), items.end(), SourceItemLess);
    items.erase(std::unique(items.begin(), items.end()), items.end());
    FSourceItems = std::move(items);
}

void TSubtable::ChangeTree(const TTree& tree) {
    bool referred = false;
    // Runs from the end, so an erase shifts only entries already visited.
    for (size_t index = FSourceSums.size(); index-- > 0;) {
        const TSourceDimensionTreeSum& entry = FSourceSums[index];
        if (entry.Dimension != &tree.Dimension() || entry.Tree != tree.Number()) continue;
        // Set also when the sum is still there, since the items below it may have changed.
        referred = true;
        if (!tree.FindSum(entry.Sum)) FSourceSums.erase(FSourceSums.begin() + static_cast<std::ptrdiff_t>(index));
    }
    if (referred) FiltersFromSource();
}

// The items below a renamed sum are the same: the filters stay.
void TSubtable::ChangeTreeSum(const TTree& tree, TStringView oldName, TStringView newName) {
    // Sums are found by name, so an entry left with the old name would no longer resolve, and the
    // next rebuild would drop its items from the filters.
    for (TSourceDimensionTreeSum& entry : FSourceSums)
        if (entry.Dimension == &tree.Dimension() && entry.Tree == tree.Number() && entry.Sum == oldName)
            entry.Sum = TString(newName);
}

// Only rebuilds: unlike ChangeTree, it keeps the entry of a sum that is no longer found.
void TSubtable::ChangeTreeList(const TTree& tree) {
    const bool referred = std::any_of(FSourceSums.begin(), FSourceSums.end(), [&](const TSourceDimensionTreeSum& entry) {
        return entry.Dimension == &tree.Dimension() && entry.Tree == tree.Number();
    });
    if (referred) FiltersFromSource();
}

void TSubtable::DeleteTree(const std::vector<TTree*>& trees) {
    const TTableStorage& storage = FTable->Storage();
    bool removed = false;
    for (const TTree* tree : trees) {
        const TDimension& dimension = tree->Dimension();
        const bool held = dimension.IsDate()   ? storage.FindDateDimension() >= 0
                          : dimension.IsTime() ? storage.FindTimeDimension() >= 0
                                               : storage.FindDimension(dimension.Number()) >= 0;
        if (!held) continue;
        // The entries must go before the rebuild, because a tree still in its dimension's list
        // would be found again and its items put back. The trees are read here, so they must still
        // exist.
        const auto end = std::remove_if(FSourceSums.begin(), FSourceSums.end(), [&](const TSourceDimensionTreeSum& entry) {
            return entry.Dimension == &dimension && entry.Tree == tree->Number();
        });
        removed = removed || end != FSourceSums.end();
        FSourceSums.erase(end, FSourceSums.end());
    }
    // One rebuild serves all the trees, and none is made when no entry referred to them.
    if (removed) FiltersFromSource();
}

// The table has dropped the dimension already. When it was the table's last date (time)
// dimension, what the subtable holds of the other date (time) dimensions goes with it: the table
// can no longer take it.
void TSubtable::DeleteDimension(const TDimension& dimension) {
    // An entry without a dimension goes too. Accepts is asked only when a date or time dimension
    // was dropped; while the table keeps another one of that kind, the entries of the others stay.
    const auto gone = [&](const TDimension* other) {
        return !other || other == &dimension ||
               ((dimension.IsDate() || dimension.IsTime()) && !FFilters.Accepts(*other));
    };
    std::erase_if(FSourceSums, [&](const TSourceDimensionTreeSum& entry) { return gone(entry.Dimension); });
    std::erase_if(FSourceItems, [&](const TItem* item) { return gone(item->Dimension()); });
    FFilters.DeleteDimension(dimension);
    // Takes out the filters of the other dimensions that went, again from the end because each
    // removal shifts the later ones. The reference is to the dimension and not to the filter, so
    // it outlives the removal.
    for (size_t index = FFilters.Count(); index-- > 0;) {
        const TDimension& held = *FFilters.Filter(index).Dimension;
        if (gone(&held)) FFilters.DeleteDimension(held);
    }
}

// Items held only through a sum are not touched: the tree's own change reaches the subtable.
void TSubtable::DeleteItems(const std::vector<TItem*>& items) {
    bool removed = false;
    for (TItem* item : items) {
        // The search compares the numbers of the items held, so the items must not be freed before
        // this call.
        const auto at = std::lower_bound(FSourceItems.begin(), FSourceItems.end(), item, SourceItemLess);
        if (at == FSourceItems.end() || *at != item) continue;
        FSourceItems.erase(at);
        removed = true;
    }
    if (removed) FiltersFromSource();
}

void TSubtable::DeleteAllItems(const TDimension& dimension) {
    // Tests every item rather than searching, so it does not depend on the order of the source
    // items.
    if (std::erase_if(FSourceItems, [&](const TItem* item) { return item->Dimension() == &dimension; }) > 0)
        FiltersFromSource();
}

}  // namespace molvex
