#pragma once

#include <cstdint>

#include "api/registry/TypeInternalCommand.h"

namespace molvex {

// The fields and records an internal call answered, read back from its record stream. Fields are
// found by name through a name-sorted copy of the field list, so scripts that read many values by
// field name do not scan the list.
class TInternalCommandTable {
public:
    const TInternalFieldArray& Fields() const { return FFields; }
    const TInternalRecordArray& Values() const { return FValues; }
    int32_t FieldCount() const { return static_cast<int32_t>(FFields.size()); }
    int32_t RecordCount() const { return static_cast<int32_t>(FValues.size()); }
    // The current record: -1 when there is none, else the record added last unless set.
    int32_t RecordIndex() const { return FRecordIndex; }
    void SetRecordIndex(int32_t recordIndex) { FRecordIndex = recordIndex; }

    // A copy of one value; Null outside the table.
    TInternalValue GetValue(int32_t recordIndex, int32_t fieldIndex) const;
    // The Index of the field with that name ignoring case (the first of several); -1 when none.
    int32_t FindFieldIndex(TStringView name) const;
    // The same as a test; index is written only when found.
    bool FindFieldIndex(TStringView name, int32_t& index) const;
    // Position in the name-sorted fields; when not found, the position the name would take.
    bool FindSortedFieldIndex(TStringView name, int32_t& sortedIndex) const;
    int32_t FindSortedFieldIndex(TStringView name) const;
    // Appends the field and returns its position; a repeated name keeps finding its first field.
    int32_t AddField(const TInternalField& field);
    // Appends the record, makes it the current one and returns its index.
    int32_t AddRecord(TInternalRecord record);
    void Clear();
    // The named field's value in the current record; Null when there is none or the name is unknown.
    TInternalValue FieldValue(TStringView name) const;
    // The sum over all records of a Double, Int64 or Integer field; 0 for any other field or name.
    double FieldSum(TStringView name) const;
    // A copy of one record; false with an empty record outside the table.
    bool RecordValue(int32_t recordIndex, TInternalRecord& value) const;
    // Replaces all records; fields and the current record stay.
    void AssignValues(const TInternalRecordArray& values);

private:
    TInternalFieldArray FFields;
    TInternalFieldArray FSortedFields;
    TInternalRecordArray FValues;
    int32_t FRecordIndex = -1;
};

}  // namespace molvex
