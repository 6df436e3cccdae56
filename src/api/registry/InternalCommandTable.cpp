/*
 * Keeps an answer's fields in the order they were added, with a second list of the same fields
 * ordered by StrCompareKey for lookup by name. A name is found by binary search in the sorted
 * list, and the Index stored in that entry, not its sorted position, then picks the value inside a
 * record. Reads by name use the current record, which AddRecord moves to the newest one.
 */
#include "api/registry/InternalCommandTable.h"

#include "foundation/UtilString.h"

namespace molvex {

TInternalValue TInternalCommandTable::GetValue(int32_t recordIndex, int32_t fieldIndex) const {
    if (recordIndex < 0 || recordIndex >= RecordCount() || fieldIndex < 0 || fieldIndex >= FieldCount())
        return TInternalNull{};
    // Records given through AssignValues need not have one value per field.
    const TInternalRecord& record = FValues[static_cast<size_t>(recordIndex)];
    // A record shorter than the field list reads as Null in its missing columns.
    if (static_cast<size_t>(fieldIndex) >= record.size()) return TInternalNull{};
    return record[static_cast<size_t>(fieldIndex)];
}

bool TInternalCommandTable::FindSortedFieldIndex(TStringView name, int32_t& sortedIndex) const {
    int32_t low = 0, high = static_cast<int32_t>(FSortedFields.size()) - 1;
    // When the name is missing, low ends at the first entry that sorts after it. With A, C, E and
    // the name D, the search tries C, then E, and ends with low = 2, so an insert there keeps the
    // order.
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const int compare = StrCompareKey(FSortedFields[static_cast<size_t>(middle)].Name, name);
        if (compare == 0) {
            sortedIndex = middle;
            return true;
        }
        if (compare < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    sortedIndex = low;
    return false;
}

int32_t TInternalCommandTable::FindSortedFieldIndex(TStringView name) const {
    int32_t sortedIndex = 0;
    FindSortedFieldIndex(name, sortedIndex);
    return sortedIndex;
}

bool TInternalCommandTable::FindFieldIndex(TStringView name, int32_t& index) const {
    int32_t sortedIndex = 0;
    if (!FindSortedFieldIndex(name, sortedIndex)) return false;
    index = FSortedFields[static_cast<size_t>(sortedIndex)].Index;
    return true;
}

int32_t TInternalCommandTable::FindFieldIndex(TStringView name) const {
    int32_t index = -1;
    FindFieldIndex(name, index);
    return index;
}

int32_t TInternalCommandTable::AddField(const TInternalField& field) {
    FFields.push_back(field);
    int32_t sortedIndex = 0;
    // The Index inside the field is stored as given, so the caller must set it to the field's
    // column; lookups return it unchanged. A repeated name joins FFields but not the sorted list,
    // which keeps names there unique.
    if (!FindSortedFieldIndex(field.Name, sortedIndex))
        FSortedFields.insert(FSortedFields.begin() + sortedIndex, field);
    return FieldCount() - 1;
}

int32_t TInternalCommandTable::AddRecord(TInternalRecord record) {
    FValues.push_back(std::move(record));
    FRecordIndex = RecordCount() - 1;
    return FRecordIndex;
}

void TInternalCommandTable::Clear() {
    FFields.clear();
    FSortedFields.clear();
    FValues.clear();
    FRecordIndex = -1;
}

TInternalValue TInternalCommandTable::FieldValue(TStringView name) const {
    const int32_t fieldIndex = FindFieldIndex(name);
    if (fieldIndex < 0) return TInternalNull{};
    // SetRecordIndex accepts any number; the range check in GetValue turns -1 or an index past the
    // end into Null.
    return GetValue(FRecordIndex, fieldIndex);
}

double TInternalCommandTable::FieldSum(TStringView name) const {
    int32_t sortedIndex = 0;
    if (!FindSortedFieldIndex(name, sortedIndex)) return 0;
    const TInternalField& field = FSortedFields[static_cast<size_t>(sortedIndex)];
    if (field.FieldType != TInternalFieldType::ftDouble && field.FieldType != TInternalFieldType::ftInt64 &&
        field.FieldType != TInternalFieldType::ftInteger)
        return 0;
    double sum = 0.0;
    for (int32_t record = 0; record < RecordCount(); ++record) {
        // The field's type only admits the column; each value is added by the type it actually
        // holds, so Nulls and texts add nothing.
        const TInternalValue value = GetValue(record, field.Index);
        if (const double* d = std::get_if<double>(&value))
            sum += *d;
        else if (const int64_t* i64 = std::get_if<int64_t>(&value))
            sum += static_cast<double>(*i64);
        else if (const int32_t* i32 = std::get_if<int32_t>(&value))
            sum += *i32;
    }
    return sum;
}

bool TInternalCommandTable::RecordValue(int32_t recordIndex, TInternalRecord& value) const {
    if (recordIndex < 0 || recordIndex >= RecordCount()) {
        value.clear();
        return false;
    }
    value = FValues[static_cast<size_t>(recordIndex)];
    return true;
}

// The current record may now lie past the end, in which case FieldValue gives Null until it is set
// again.
void TInternalCommandTable::AssignValues(const TInternalRecordArray& values) { FValues = values; }

}  // namespace molvex
