#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// A tree as the roll-up reads it: its nodes in depth-first pre-order, each with the index of its
// parent node (-1 on level 0), its depth (0 for the first level), its own factor and whether it is
// a sum. The planner compiles it from the model's tree; the engine knows nothing else of a node.
struct TTreeRollupAxis {
    std::vector<int32_t> Parent;
    std::vector<int32_t> Level;
    std::vector<double> Factor;
    std::vector<uint8_t> IsSum;

    int32_t Count() const { return static_cast<int32_t>(Parent.size()); }
    void Clear();
    void Add(int32_t parent, int32_t level, double factor, bool isSum);
};

// The values of a tree consolidation, one row per axis node (its Doubles and Strings by the
// select's KindIndex, and whether it is still empty), and the roll-up of a tree item's row into
// the sums above it. Rows are contiguous: row n's Doubles start at n times the Double count.
class TTreeRollup {
public:
    // Every row zero, empty texts and empty.
    void Init(int32_t nodes, int32_t doubles, int32_t strings);

    int32_t DoublesCount() const { return FDoublesCount; }
    int32_t StringsCount() const { return FStringsCount; }
    double* Doubles(int32_t node) { return FDoubles.data() + static_cast<size_t>(node) * FDoublesCount; }
    const double* Doubles(int32_t node) const { return FDoubles.data() + static_cast<size_t>(node) * FDoublesCount; }
    TString* Strings(int32_t node) { return FStrings.data() + static_cast<size_t>(node) * FStringsCount; }
    const TString* Strings(int32_t node) const { return FStrings.data() + static_cast<size_t>(node) * FStringsCount; }
    bool Empty(int32_t node) const { return FEmpty[static_cast<size_t>(node)] != 0; }
    void SetEmpty(int32_t node, bool empty) { FEmpty[static_cast<size_t>(node)] = empty ? 1 : 0; }

    // Adds the row of a non-empty node to each of its Level ancestors, reached by the stored parent
    // indexes, and marks them non-empty. With itemFactor every ancestor receives the value times the
    // factors of the ancestors up to and including itself (the node's own factor was applied by the
    // caller); without it the value is first multiplied by the factor of the node below the
    // ancestor, so an ancestor's own factor applies only where it is rolled into its parent. The
    // level-0 ancestor also adds the value times the whole factor path into totalSum (one per
    // Double), whatever itemFactor says. A text goes into an ancestor's empty text, or marks a text
    // already there with one trailing "...".
    void RollUp(const TTreeRollupAxis& axis, int32_t node, bool itemFactor, std::vector<double>& totalSum);

    // The rounding test of a row's Doubles: not 0 once rounded to 8 decimal places (halves to
    // even); a NaN is not 0.
    static bool IsNotZero(double value);
    // Whether any Double of the row is not 0 by that test or any String is not empty.
    bool HasValue(int32_t node) const;

private:
    int32_t FDoublesCount = 0;
    int32_t FStringsCount = 0;
    std::vector<double> FDoubles;
    TStringList FStrings;
    std::vector<uint8_t> FEmpty;
    // The carried values of one roll-up, kept to spare an allocation per item.
    std::vector<double> FCarried;
};

}  // namespace molvex
