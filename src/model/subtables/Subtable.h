#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "command/Identifier.h"
#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"
#include "model/dimensions/Item.h"
#include "model/tables/query/ItemsFilterSubtable.h"

namespace molvex {

class TCommandAnswer;
class TDimension;
class THttpCommandStrings;
class TTable;
class TTextExport;
class TTree;

// The items of one dimension a subtable admits: ascending item numbers, each once.
struct TSubtableFilter {
    const TDimension* Dimension = nullptr;
    std::vector<int32_t> Items;
    // Inserted at its sorted place; false when it was there already.
    bool InsertItem(int32_t item);
    bool FindItem(int32_t item) const;
};

// The filters of a subtable, one per dimension, ascending by dimension number. A filter exists only
// while it holds an item. An item is filed under its own dimension, also a date (time) item whose
// dimension is not the table's own date (time) dimension: the cell storage maps it.
class TSubtableFilterList {
public:
    explicit TSubtableFilterList(const TTable& table) : FTable(&table) {}

    size_t Count() const { return FList.size(); }
    const TSubtableFilter& Filter(size_t index) const { return FList[index]; }
    // Items over all filters.
    int64_t ItemsCount() const;
    void Assign(const TSubtableFilterList& other) { FList = other.FList; }
    void Clear() { FList.clear(); }
    // Items in order; the first whose dimension the table's storage does not hold ends the walk
    // with false (the reporting form writes "Dimension not in table." with Dimension=). Items
    // before it stay.
    bool AddItem(THttpCommandStrings& output, const std::vector<TItem*>& items);
    bool AddItem(const std::vector<TItem*>& items);
    bool AddItem(THttpCommandStrings& output, TItem& item);
    void DeleteDimension(const TDimension& dimension);
    void DeleteItems(const std::vector<TItem*>& items);
    // Every item the table takes, each list sorted once: a rebuild of many items costs no insert in
    // the middle of a list. Items of a dimension the table does not hold are left out.
    void Build(const std::vector<TItem*>& items);
    const TSubtableFilter* FindFilter(const TDimension& dimension) const;
    // Binary search on the dimension number: true with the filter's index, or false with the
    // index a filter for it would take.
    bool FindFilter(const TDimension& dimension, size_t& index) const;
    TSubtableFilter& FindOrCreateFilter(const TDimension& dimension);

    // Whether the table's storage holds the dimension; any date (time) dimension counts when the
    // table holds some date (time) dimension.
    bool Accepts(const TDimension& dimension) const;

private:
    const TTable* FTable;
    std::vector<TSubtableFilter> FList;
};

// A tree sum a subtable holds by reference: the sum is found again by name, so it survives a
// rebuilt tree while a sum of that name exists.
struct TSourceDimensionTreeSum {
    const TDimension* Dimension = nullptr;
    int32_t Tree = -1;
    TString Sum;
};

// A named selection of one table's items and tree sums. The source is what the user chose; the
// filters are derived from it (every sum replaced by the items below it) and are what the record
// commands naming the subtable read.
class TSubtable : public TIdentifier, public TItemsFilterSubtable {
public:
    explicit TSubtable(TTable& table);
    ~TSubtable() override;

    TTable& Table() const { return *FTable; }
    const TSubtableFilterList& Filters() const { return FFilters; }
    TSubtableFilterList& Filters() { return FFilters; }
    // Ascending by (dimension number, item number), each once.
    const std::vector<TItem*>& SourceItems() const { return FSourceItems; }
    // In the order they were added.
    const std::vector<TSourceDimensionTreeSum>& SourceSums() const { return FSourceSums; }
    std::vector<TSourceDimensionTreeSum>& SourceSums() { return FSourceSums; }
    // Keeps the order given (callers sort where they must).
    void SetSourceItems(std::vector<TItem*> items) { FSourceItems = std::move(items); }
    // Sorted by (dimension number, item number), each once.
    void SetSortedSourceItems(std::vector<TItem*> items);
    // Inserted at its sorted place; false when it was there already.
    bool AddSourceItem(TItem& item);

    // ---- TItemsFilterSubtable --------------------------------------------------------------------
    size_t FilterCount() const override { return FFilters.Count(); }
    const TDimension& FilterDimension(size_t index) const override { return *FFilters.Filter(index).Dimension; }
    const std::vector<int32_t>& FilterItems(size_t index) const override { return FFilters.Filter(index).Items; }

    // Source copied, filters rebuilt; name and captions stay.
    void Assign(const TSubtable& other);
    void Clear();
    void FiltersFromSource();

    // ---- Reactions -------------------------------------------------------------------------------
    void ChangeTree(const TTree& tree);
    void ChangeTreeSum(const TTree& tree, TStringView oldName, TStringView newName);
    void ChangeTreeList(const TTree& tree);
    void DeleteTree(const std::vector<TTree*>& trees);
    void DeleteDimension(const TDimension& dimension);
    void DeleteItems(const std::vector<TItem*>& items);
    // Before all items of the dimension are freed: its source items go, and the filters are
    // rebuilt when any did.
    void DeleteAllItems(const TDimension& dimension);

    // ---- Files -----------------------------------------------------------------------------------
    // Subtables/<table number>_<number>.tdat. A missing file leaves the subtable empty. The filters
    // are the stored ones, not rebuilt. An item of a dimension the table no longer holds is
    // dropped, and so is a sum of such a dimension: the system log names them.
    bool LoadFile(THttpCommandStrings& output);
    // Subtables/<table number>_<number>.temp; the database gives it the .tdat name.
    bool SaveFile(THttpCommandStrings& output) const;
    TString FilePath(TStringView ext) const;
    // Subtables/<table number>#<table name>_<number>#<name>: a row per source item, then one per
    // source sum that still resolves. Reports nothing; false when the file was not written.
    bool SaveText(TTextExport& files, int32_t tableNumber, const TString& tableName, bool brackets,
                  TTextEncoding coding) const;

    // ---- Commands --------------------------------------------------------------------------------
    // The subtable record: name, ten captions and Items, the items its filters admit (a sum counts
    // with the items below it).
    void WriteRecord(TCommandAnswer& answer) const;
    // The one record, Records=1 and "OK".
    void ShowSubtable(TCommandAnswer& answer) const;
    // One record per source item the user may see (the item permissions of its dimension), then
    // one per source sum whose tree and sum are still there, unfiltered: Dimension, Tree (empty for
    // an item), Item (the item's or the sum's name) and the ten captions.
    void ShowSubtableItems(TCommandAnswer& answer) const;

private:
    TTable* FTable;
    TSubtableFilterList FFilters;
    std::vector<TItem*> FSourceItems;
    std::vector<TSourceDimensionTreeSum> FSourceSums;
};

}  // namespace molvex
