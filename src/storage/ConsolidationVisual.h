#pragma once

#include <cstdint>
#include <span>

#include "foundation/TypeString.h"

namespace molvex {

class TConsolidationStorage;
struct TSelect;
struct TTotalValue;

// The select visual script of a consolidation, as the answer rows see it: it computes the
// calculated columns of each row (and may overwrite ordinary ones) and keeps what it wrote, so the
// sort, the totals and the answer read the rows as the visual left them. The result storage itself
// stays as the consolidation filled it.
class TConsolidationVisual {
public:
    virtual ~TConsolidationVisual() = default;
    // Whether the script has anything to run; the totals are gathered only then.
    virtual bool HasGroups() const = 0;
    // Computes the answer row at position row of result.Rows(), once the running and overall
    // totals of the result (TConsolidationStorage::Cumulated*, Total*) stand at that row.
    virtual void Run(const TConsolidationStorage& result, uint32_t row) = 0;
    // Computes a row outside the result, such as a total row: its dimension items, Double and
    // String columns by kind index, written in place.
    virtual void RunRow(std::span<const int32_t> items, std::span<double> doubles, std::span<TString> strings) = 0;
    // The total row the next RunRow computes, for the functions that tell sum rows and levels;
    // nullptr when the rows are no total rows.
    virtual void SetTotalRow(const TTotalValue*) {}
    // A Double or String column of a result record as the last run left it.
    virtual double Double(uint32_t record, const TSelect& select) const = 0;
    virtual const TString& String(uint32_t record, const TSelect& select) const = 0;
};

}  // namespace molvex
