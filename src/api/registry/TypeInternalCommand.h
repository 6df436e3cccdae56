#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// The kinds of a result field as an internal caller reads them; the same six values, in the same
// order, as the field kinds of command declarations.
enum class TInternalFieldType { ftNone, ftBoolean, ftDouble, ftInt64, ftInteger, ftString };

struct TInternalField {
    int32_t Index = 0;  // position in the table's field list
    TString Name;
    TInternalFieldType FieldType = TInternalFieldType::ftNone;
};
using TInternalFieldArray = std::vector<TInternalField>;

// The value a lookup outside the table gives, distinct from a value never assigned.
struct TInternalNull {
    bool operator==(const TInternalNull&) const = default;
};

// One value of a result record: unassigned (a field of no type), Null (asked outside the table),
// or the value of its field's type.
using TInternalValue = std::variant<std::monostate, TInternalNull, bool, double, int64_t, int32_t, TString>;
using TInternalRecord = std::vector<TInternalValue>;
using TInternalRecordArray = std::vector<TInternalRecord>;

// "None", "Boolean", "Double", "Int64", "Integer", "String"; "None" for a value outside the type.
TString FieldTypeName(TInternalFieldType type);

}  // namespace molvex
