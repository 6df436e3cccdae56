#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// Where an answer row stands: its total level, its formula row and its tree axis node. A row that
// no consolidation with totals, by formula or along a tree has touched holds the zero value of each
// (level 0, no object, false flags, empty texts and arrays). The engine knows no model objects: an
// object is its index in the table of objects the request's plan keeps (-1: none), and the planner
// turns it back into the object when it writes the row.
inline constexpr int32_t kNoRowObject = -1;

// In a consolidation with totals: 0 for the grand total, k for a total row of the k-th total
// dimension; record rows carry the level the row builder is given. IsSum marks total rows.
struct TTotalValue {
    int32_t Level = 0;
    bool IsSum = false;
};

// One output row of a consolidation by formula: its formula sum or formula item, described as the
// formula shows it, the item of an item row, the row's values by the select's KindIndex, and the
// expression of a sum row (owned by the formula consolidation).
struct TFormulaValue {
    int32_t FormulaObject = kNoRowObject;
    TString Kind;
    bool IsSum = false;
    TString Rubric;
    double Factor = 0;
    bool Invisible = false;
    int32_t Item = kNoRowObject;
    std::vector<double> Doubles;
    TStringList Strings;
    bool Empty = false;
    int32_t Expression = kNoRowObject;
};

// One node of a tree axis: its tree sum or tree item (none for the one "All" node of an axis
// without a sum), its parent node's index (-1 on level 0), its own factor and flags, its KPI text
// and its depth (0 for the first level).
struct TTreeAxisValue {
    int32_t AxisObject = kNoRowObject;
    int32_t Parent = 0;
    bool Empty = false;
    double Factor = 0;
    bool Invisible = false;
    bool IsKpi = false;
    bool IsSum = false;
    TString Kind;
    TString Kpi;
    int32_t Level = 0;
};

}  // namespace molvex
