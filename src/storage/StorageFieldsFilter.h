#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"
#include "storage/TypeFieldsFilter.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TStorage;

// The field conditions of one command over one storage (FILTERFIELD): a record passes when it meets
// every condition. A walk asks it for each record its item filters let through, so the conditions
// are prepared once: a level condition as a bit per item number, a String condition as a bit per
// text id of its field, so that checking a record reads no text.
class TStorageFieldsFilter {
public:
    explicit TStorageFieldsFilter(const TStorage& storage) : FStorage(storage) {}

    const TStorage& Storage() const { return FStorage; }
    const TFieldFilterArray& List() const { return FList; }
    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    void Clear();
    // Appends the condition unless one of the same kind, index, compare and constant is there.
    void Add(TFieldFilter condition);

    // The comparison rules, ignoring case: a record's text t with the constant v, and a record's
    // Double r with the constant v (a text compare on a Double always holds).
    static bool CheckText(TCompare compare, TStringView t, TStringView v);
    static bool CheckDouble(TCompare compare, double r, double v);

    // Whether the record of these items (one per level) meets every condition; true with none.
    bool Check(const int32_t* items, TRecordRef record) const;
    // The prepared tests of one condition (by its index in List()), for a reader that checks the
    // conditions one by one: a level condition's item, a String condition's text id.
    bool AdmitsItem(int32_t condition, int32_t item) const {
        return FPrepared[static_cast<size_t>(condition)].Contains(item);
    }
    bool MeetsText(int32_t condition, int32_t id) const;

private:
    // A set of numbers as bits from the smallest one.
    struct TBits {
        int32_t First = 0;
        std::vector<bool> Bits;
        bool Contains(int32_t number) const {
            const int64_t offset = static_cast<int64_t>(number) - First;
            return offset >= 0 && offset < static_cast<int64_t>(Bits.size()) && Bits[static_cast<size_t>(offset)];
        }
    };
    // The bits of a level condition's items, or of the texts of a String condition's field that
    // meet it (as far as the field's pool reached when the condition came).
    TBits Prepare(const TFieldFilter& condition) const;

    const TStorage& FStorage;
    TFieldFilterArray FList;
    std::vector<TBits> FPrepared;
};

}  // namespace molvex
