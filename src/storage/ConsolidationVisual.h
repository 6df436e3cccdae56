#pragma once

#include <cstdint>

namespace molvex {

class TConsolidationStorage;

// The select visual script of a consolidation, as the answer rows see it: it runs once per row in
// row order, after the rows are sorted by their ordinary columns, and reads the running and
// overall totals of the result (TConsolidationStorage::Cumulated*, Total*). Calculated columns
// are refused by the planner until visual scripts exist, so nothing implements it yet.
class TConsolidationVisual {
public:
    virtual ~TConsolidationVisual() = default;
    // Whether the script has anything to run; the totals are gathered only then.
    virtual bool HasGroups() const = 0;
    virtual void Run(const TConsolidationStorage& result, uint32_t row) = 0;
};

}  // namespace molvex
