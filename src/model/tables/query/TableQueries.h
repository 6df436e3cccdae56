#pragma once

namespace molvex {

class TDataCommand;
class TRecordRequest;
class TTable;

// The record reads of one table: each applies its bound request's parameters in line order, writes
// the first failing one's error (with its Name=value lines) into the command's output, and otherwise
// answers the fields, the records, the statistic and "OK". The table list has found the table and
// checked the user's read right before it calls; the command holds the database's read lock, so
// nothing here changes the table or its dimensions. The caller's item permissions narrow every
// filter before a record is read, so records of items the caller may not see never reach an answer.
class TTableQueries {
public:
    explicit TTableQueries(TTable& table) : FTable(table) {}

    // The rows of the dimension columns' item combinations, each value column aggregated by its
    // kind, sorted as asked; in parallel for a large table unless PARALLEL is off.
    void ConsolidateRecords(const TRecordRequest& request, TDataCommand& command);
    // The same rows under a tree of totals along the TOTALDIMENSION columns and a grand total.
    void ConsolidateRecordsWithTotals(const TRecordRequest& request, TDataCommand& command);
    // The stored records the filters admit, in key order, from STARTRECORD on and at most
    // MAXRECORDS of them.
    void ShowRecords(const TRecordRequest& request, TDataCommand& command);
    // The selected values of the one record named by one item per dimension.
    void ShowRecordValues(const TRecordRequest& request, TDataCommand& command);
    // The items of one dimension with the values of the records they form with one fixed item of
    // every other dimension; zeros where no record exists.
    void ShowDimensionRecords(const TRecordRequest& request, TDataCommand& command);
    // Whether the record named by one item per dimension is stored, and whether it holds a value.
    void RecordExists(const TRecordRequest& request, TDataCommand& command);
    // Per Double and String: how many admitted records hold a value, then the "[Sum]" row.
    void ShowTableFilled(const TRecordRequest& request, TDataCommand& command);
    // The distinct item combinations of the admitted records.
    void ShowTableItems(const TRecordRequest& request, TDataCommand& command);
    // The records consolidated per item of a tree's dimension and rolled up the tree below one sum:
    // every row (Consolidate Tree), or the rows TREEITEM names (Consolidate Tree Item).
    void ConsolidateTree(const TRecordRequest& request, TDataCommand& command);
    void ConsolidateTreeItem(const TRecordRequest& request, TDataCommand& command);
    // The records consolidated per item of a formula's dimension, and the formula's rows computed
    // from them in formula order.
    void ConsolidateFormula(const TRecordRequest& request, TDataCommand& command);

private:
    // The walk, the plan and the answer of both consolidations.
    void Consolidate(const TRecordRequest& request, TDataCommand& command, bool withTotals);

    TTable& FTable;
};

}  // namespace molvex
