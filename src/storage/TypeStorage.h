#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// How the values written to a field are combined. Factor and Target have no text of their own and
// are written as "Set".
enum class TValueCalc : uint8_t {
    vcAverage,
    vcCount,
    vcCountItems,
    vcFactor,
    vcMax,
    vcMin,
    vcScript,
    vcSet,
    vcSum,
    vcTarget
};
using TValueCalcArray = std::vector<TValueCalc>;

// A Double of negative infinity and this String mean "no value": every write and aggregation skips
// them, so a select can leave out the fields of a record that falls outside its group.
inline constexpr double NoDoubleValue = -std::numeric_limits<double>::infinity();
inline constexpr char16_t NoStringValue[] = u"{39233DA8-B471-47A3-8BDD-B416985B04B6}";

// A Double or String field of a storage. IsGroup marks a field a consolidation made for a grouped
// select; it is never written to a file.
struct TField {
    TString Name;
    TValueCalc ValueCalc = TValueCalc::vcSet;
    bool IsGroup = false;
};
using TFieldArray = std::vector<TField>;

// What the engine knows of the dimension of one level: its number, and whether it is a date or time
// dimension (a date- or time-number dimension such as a weekday counts as one, but other date or
// time dimensions never convert to it).
struct TStorageDimension {
    int32_t Number = -1;
    bool IsDate = false;
    bool IsDateNumber = false;
    bool IsTime = false;
    bool IsTimeNumber = false;
};
using TStorageDimensionArray = std::vector<TStorageDimension>;

// What a field filter or a lookup names: a level, a Double field or a String field.
enum class TStorageFieldKind : uint8_t { fkDimension, fkDouble, fkString };

// One field of one write, by index.
struct TStorageDouble {
    int32_t Index = 0;
    double Value = 0;
};
using TStorageDoubleArray = std::vector<TStorageDouble>;

struct TStorageString {
    int32_t Index = 0;
    TString Value;
};
using TStorageStringArray = std::vector<TStorageString>;

// The values of one record, copied out of the storage: as a record stood before a write, or a
// record handed back by a removal.
struct TStorageValue {
    std::vector<double> Doubles;
    TStringList Strings;
    int64_t DerivationCount = 0;
};

// A whole record: one item number per level, and its values.
struct TStorageRecord {
    std::vector<int32_t> Items;
    std::vector<double> Doubles;
    TStringList Strings;
};
using TStorageRecordArray = std::vector<TStorageRecord>;

// A record of a storage as the record operations hand it out: its position among the ordered
// records, or with kDeltaRecord set its position among the records written since the last
// ordering. It stays valid until the next write, removal, structure change or ordering.
using TRecordRef = uint32_t;
inline constexpr TRecordRef kDeltaRecord = 0x80000000u;
inline constexpr TRecordRef kNoRecord = 0xFFFFFFFFu;

// One DISTRIBUTION or TARGET entry of a sum over filtered records: the storage's LoadSums adds
// the number of accepted records and the sum of the Double field FieldIndex onto Count and Sum;
// New is what each record then receives.
enum class TStorageSumKind : uint8_t { skDistribution, skTarget };

struct TStorageSum {
    TStorageSumKind Kind = TStorageSumKind::skDistribution;
    int32_t KindIndex = 0;
    int32_t FieldIndex = 0;
    int64_t Count = 0;
    double Sum = 0;
    double New = 0;
};
using TStorageSumArray = std::vector<TStorageSum>;

}  // namespace molvex
