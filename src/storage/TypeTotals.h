#pragma once

#include <cstdint>

namespace molvex {

// Where the grand total row of a consolidation with totals stands: after everything, nowhere (and
// then it adds nothing up), or before everything.
enum class TGrandtotalPosition : uint8_t { gpBottom, gpNone, gpTop };

// Where a subtotal row stands: after or before the rows it totals.
enum class TTotalPosition : uint8_t { tpBottom, tpTop };

}  // namespace molvex
