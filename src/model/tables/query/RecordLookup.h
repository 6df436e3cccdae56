#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TDataCommand;
class TRecordRequest;
class TRecordSelection;
class TTable;
class TTableStorage;

// One field of a table aggregated over the records that the selection (its plan loaded) admits:
// the number of a Double field, the text of a String field, as Lookup Records aggregates a field
// pair of factor 1. Reads only.
void LookupField(const TTableStorage& storage, const TRecordSelection& selection, TStorageFieldKind kind, int32_t index,
                 TValueCalc calc, double& number, TString& text);

// Lookup Records: fills Double and String fields of a table's records with values aggregated from
// a second table, the lookup table, whose records are matched by the items of mapped dimensions.
// The table list has found both tables, checked the write right on the table and the read right
// on the lookup table; the command holds the database's write lock.
class TRecordLookup {
public:
    TRecordLookup(TTable& table, TTable& lookup) : FTable(table), FLookup(lookup) {}

    // Applies the request's parameters in line order (the first failing one answers), then visits the admitted
    // records in key order and writes each one's lookup. Records of items the caller may not see
    // are neither written nor read from the lookup table. Each distinct lookup is computed once and
    // its answer reused for every record that forms the same filter, whatever CACHE says: the key is
    // the filter's items as the request and the record give them, before the filter is optimised.
    // Without a field pair nothing is visited. A stop of the database ends the write with
    // "Database stopped.".
    void LookupRecords(const TRecordRequest& request, TDataCommand& command);

    // The lookups the last LookupRecords computed over the lookup table.
    int64_t Lookups() const { return FLookups; }

private:
    TTable& FTable;
    TTable& FLookup;
    int64_t FLookups = 0;
};

}  // namespace molvex
