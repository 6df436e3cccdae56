#pragma once

namespace molvex {

class TDataCommand;
class TRecordRequest;
class TTable;

// The record writes of one table: each applies its bound request's parameters in line order, writes
// the first failing one's error (with its Name=value lines) into the command's output, and otherwise
// changes the records through the table storage's write path and answers "OK" with its statistic.
// The table list has found the table and checked the user's write right (and for Create, Change
// and Delete Records that no derivation link feeds the table) before it calls. The writes of many
// records (Set, Create, Update, Spread, Set Tree and Refresh Records) give up with "Database
// stopped." once a stop of the database is asked for (TWriteStop); Change Records does not, since
// it has taken its records out and must write every one back. Create, Update and Spread Records
// also compute the calculated fields of their Visual... lines on every record they write, after
// its values and before the table's own visual; a bad line is the answer and nothing is written.
class TTableRecords {
public:
    explicit TTableRecords(TTable& table) : FTable(table) {}

    // One record named by one item per dimension (ITEM, SUBTABLE; items of fixed date and time
    // dimensions the table lacks compose its date or time item), answered as stored with the
    // statistic New.
    void SetRecord(const TRecordRequest& request, TDataCommand& command);
    // One record per RECORD line; items carry over from line to line. A failing line ends the
    // request with its error and Record=<line>; the lines before it stay written.
    void SetRecords(const TRecordRequest& request, TDataCommand& command);
    // Every record of the filters' item product, made where missing and given the values;
    // DataServiceMaxCreateRecords bounds how many one request may visit.
    void CreateRecords(const TRecordRequest& request, TDataCommand& command);
    // Takes the selected records out and writes them back under changed items or a shifted date,
    // with scaled or replaced values; a record whose write-back fails never takes the rest with it.
    void ChangeRecords(const TRecordRequest& request, TDataCommand& command);
    void DeleteRecords(const TRecordRequest& request, TDataCommand& command);
    // Runs the table's visual and link propagation on the selected records.
    void RefreshRecords(const TRecordRequest& request, TDataCommand& command);

    // Spreads the value lists over the records the filters select (DATEOFFSET shifts the filters'
    // date items; NEEDALLDIMENSIONS, on by default, wants items for every dimension), or with
    // CREATE over every record of their item product, made where missing.
    void SpreadRecords(const TRecordRequest& request, TDataCommand& command);
    // Changes the values of the existing records the filters select, and copies fields within
    // each record (COPY).
    void UpdateRecords(const TRecordRequest& request, TDataCommand& command);
    // Spread Records driven by one item or tree sums per dimension (ITEM), the earlier form.
    void SetTreeRecords(const TRecordRequest& request, TDataCommand& command);

private:
    TTable& FTable;
};

}  // namespace molvex
