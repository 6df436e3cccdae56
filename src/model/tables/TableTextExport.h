#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TDataCommand;
class TRecordRequest;
class TTable;

// "Export Table": where the file goes and how its lines are written. MaxRecords of 0 or less
// writes every record; StartRecord counts the selected records from 1, so 0 and 1 both start
// with the first.
struct TTableExportOptions {
    TString File{};
    bool Brackets = true;
    TTextEncoding Coding = TTextEncoding::teUtf8;
    TString DayFormat{};
    char16_t DecimalSeparator = u'.';
    char16_t FieldSeparator = u'\t';
    bool Header = true;
    int64_t MaxRecords = 0;
    bool Nulls = true;
    bool Quoted = false;
    TString SecondFormat{};
    int64_t StartRecord = 0;
};

// Writes a table's records to a delimited text file of the database's file area, the form "Import
// Table" reads back: an optional header of the dimension and field names, then one line per
// selected record in the storage's key order, its item names (bracketed, then quoted, as asked)
// and the values of the chosen fields. A String keeps its line on one line of the file: TAB and
// line breaks go as character references. Lives for one command; the table is only read.
class TTableTextExport {
public:
    explicit TTableTextExport(TTable& table) : FTable(table) {}

    // The command's operation: the options and the filters and FIELD lines of the request in their
    // order, the first bad one ending the command before the file is touched; then the file, with
    // "OK" and the statistic Records, or "Export error." and the system's message.
    void ExportTable(const TRecordRequest& request, TDataCommand& command);
    // The file alone, for options already read; fields as (kind, index), every Double then every
    // String when empty.
    void ExportFile(TDataCommand& command, const TTableExportOptions& options,
                    std::vector<std::pair<TStorageFieldKind, int32_t>> fields,
                    const class TRecordSelection* selection);

private:
    TTable& FTable;
};

}  // namespace molvex
