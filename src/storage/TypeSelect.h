#pragma once

#include <cstdint>

namespace molvex {

// What a column of a query shows: one dimension of the table, a number field or a text field.
enum class TSelectKind : uint8_t { skDimension, skDouble, skString };

}  // namespace molvex
