/*
 * Decides whether a storage record passes a list of field conditions that must all hold. Adding a
 * condition also prepares a bit set for it, held at the same index in a parallel list, so both
 * lists have to change together. Checking a record then tests its item numbers and text ids
 * against those bits, while Doubles are compared directly. The bits of a String condition cover
 * the field's pool as it stood when the condition was added; ids past that are compared by their
 * text.
 */
#include "storage/StorageFieldsFilter.h"

#include "foundation/UtilString.h"
#include "storage/Storage.h"

namespace molvex {

// Both lists are emptied together because a condition and its bits are paired by index alone.
void TStorageFieldsFilter::Clear() {
    FList.clear();
    FPrepared.clear();
}

void TStorageFieldsFilter::Add(TFieldFilter condition) {
    for (const TFieldFilter& present : FList)
        if (present.Kind == condition.Kind && present.Index == condition.Index &&
            present.Compare == condition.Compare && present.DoubleValue == condition.DoubleValue &&
            present.StringValue == condition.StringValue)
            return;
    // Prepared before the move below, which may leave the condition's items and text empty.
    FPrepared.push_back(Prepare(condition));
    FList.push_back(std::move(condition));
}

// A Double condition gets an empty set, which Check does not consult.
TStorageFieldsFilter::TBits TStorageFieldsFilter::Prepare(const TFieldFilter& condition) const {
    TBits bits;
    if (condition.Kind == TStorageFieldKind::fkDimension) {
        // With no items the set stays empty, so Contains rejects every number and no record
        // passes.
        if (condition.Items.empty()) return bits;
        bits.First = condition.Items.front();
        // Relies on the items being in ascending order, as the first and last give the range.
        // Items 3, 5 and 9 give First = 3 and 7 bits, of which 0, 2 and 6 are set. The span is
        // computed in 64 bits so that a wide range cannot overflow.
        bits.Bits.assign(static_cast<size_t>(static_cast<int64_t>(condition.Items.back()) - bits.First + 1), false);
        for (const int32_t item : condition.Items) bits.Bits[static_cast<size_t>(item - bits.First)] = true;
    } else if (condition.Kind == TStorageFieldKind::fkString) {
        const TStringPool& pool = FStorage.StringPool(condition.Index);
        bits.Bits.resize(static_cast<size_t>(pool.Count()));
        for (int32_t id = 0; id < pool.Count(); ++id)
            bits.Bits[static_cast<size_t>(id)] = CheckText(condition.Compare, pool.Text(id), condition.StringValue);
    }
    return bits;
}

// The contains, starts and ends helpers take the constant first and the record's text second, the
// reverse of the ordering and equality helpers.
bool TStorageFieldsFilter::CheckText(TCompare compare, TStringView t, TStringView v) {
    switch (compare) {
        case TCompare::cpContains:
            return StrContains(v, t);
        case TCompare::cpEnds:
            return StrEnds(v, t);
        case TCompare::cpEqual:
            return StrSameNoTrim(t, v);
        case TCompare::cpGreater:
            return StrGreater(t, v);
        case TCompare::cpGreaterEqual:
            return StrGreaterEqual(t, v);
        case TCompare::cpLess:
            return StrLess(t, v);
        case TCompare::cpLessEqual:
            return StrLessEqual(t, v);
        case TCompare::cpNotContains:
            return StrNotContains(v, t);
        case TCompare::cpStarts:
            return StrStarts(v, t);
        case TCompare::cpUnequal:
            return StrDiffers(t, v);
    }
    return false;
}

bool TStorageFieldsFilter::CheckDouble(TCompare compare, double r, double v) {
    // A NaN meets none of the orderings and differs from every constant.
    switch (compare) {
        case TCompare::cpEqual:
            return r == v;
        case TCompare::cpGreater:
            return r > v;
        case TCompare::cpGreaterEqual:
            return r >= v;
        case TCompare::cpLess:
            return r < v;
        case TCompare::cpLessEqual:
            return r <= v;
        case TCompare::cpUnequal:
            return r != v;
        case TCompare::cpContains:
        case TCompare::cpEnds:
        case TCompare::cpNotContains:
        case TCompare::cpStarts:
            return true;
    }
    return true;
}

bool TStorageFieldsFilter::MeetsText(int32_t condition, int32_t id) const {
    const std::vector<bool>& bits = FPrepared[static_cast<size_t>(condition)].Bits;
    // An id beyond the bits belongs to a text that joined the pool after the condition was
    // prepared, so it is compared afresh on each call and the bits stay as they are.
    if (static_cast<size_t>(id) < bits.size()) return bits[static_cast<size_t>(id)];
    const TFieldFilter& entry = FList[static_cast<size_t>(condition)];
    return CheckText(entry.Compare, FStorage.StringPool(entry.Index).Text(id), entry.StringValue);
}

// Conditions are tested in the order they were added and the first failure ends the check. A level
// condition needs just the items, so the storage is read only for Double and String conditions.
bool TStorageFieldsFilter::Check(const int32_t* items, TRecordRef record) const {
    for (size_t index = 0; index < FList.size(); ++index) {
        const TFieldFilter& condition = FList[index];
        switch (condition.Kind) {
            case TStorageFieldKind::fkDimension:
                if (!FPrepared[index].Contains(items[condition.Index])) return false;
                break;
            case TStorageFieldKind::fkDouble:
                if (!CheckDouble(condition.Compare, FStorage.DoubleValue(record, condition.Index),
                                 condition.DoubleValue))
                    return false;
                break;
            case TStorageFieldKind::fkString:
                if (!MeetsText(static_cast<int32_t>(index), FStorage.StringId(record, condition.Index))) return false;
                break;
        }
    }
    return true;
}

}  // namespace molvex
