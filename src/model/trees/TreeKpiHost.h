#pragma once

#include <cstdint>
#include <span>

#include "foundation/TypeString.h"
#include "storage/TypeSelect.h"

namespace molvex {

// What a KPI expression reads from the tree consolidation that runs it: the sum, over the named
// tree items or sums (or those between two names), of the values already found for one field.
// The tree consolidation implements it; it gives 0 for a field that is not a number field.
// The keys and names handed over live in the expression's buffers: valid only during the call.
class TTreeKpiHost {
public:
    virtual ~TTreeKpiHost() = default;

    virtual double LoadKpiItems(std::span<const TString> items, TSelectKind kind, int32_t kindIndex) = 0;
    virtual double LoadKpiItemRange(TStringView start, TStringView end, TSelectKind kind, int32_t kindIndex) = 0;
    virtual double LoadKpiSums(std::span<const TString> sums, TSelectKind kind, int32_t kindIndex) = 0;
    virtual double LoadKpiSumRange(TStringView start, TStringView end, TSelectKind kind, int32_t kindIndex) = 0;
};

}  // namespace molvex
