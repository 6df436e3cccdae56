#pragma once

#include <cstdint>

namespace molvex {

class TVisual;

// The row the tree functions read, by the visual's source: a consolidation with totals and one
// along a tree give their rows' levels and sum marks, a formula consolidation only its sum marks,
// a tree its KPI marks. Without a row (a record) every mark is false and the level 0.
bool VisualRowIsSum(const TVisual& visual, bool formula);
int32_t VisualRowLevel(const TVisual& visual);
bool VisualRowIsKpi(const TVisual& visual);

}  // namespace molvex
