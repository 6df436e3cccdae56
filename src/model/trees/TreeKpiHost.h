#pragma once

#include <cstdint>
#include <span>

#include "foundation/TypeString.h"
#include "storage/TypeSelect.h"

namespace molvex {

// What a KPI expression reads from the tree consolidation that runs it: the sum, over the named
// tree items or sums (or those between two names), of the values already found for one field.
// The tree consolidation implements it; it gives 0 for a field that is not a number field.
// Names are bound once: a call of Item, ItemRange, Sum or SumRange hands its names over the first
// time the expression loads a field, and gets back a handle of the host's choosing; every load
// after that reads by the handle alone, so the host looks no name up per field. The names handed
// over live in the expression's buffers: valid only during the call.
class TTreeKpiHost {
public:
    virtual ~TTreeKpiHost() = default;

    virtual int32_t BindItems(std::span<const TString> items) = 0;
    virtual int32_t BindItemRange(TStringView start, TStringView end) = 0;
    virtual int32_t BindSums(std::span<const TString> sums) = 0;
    virtual int32_t BindSumRange(TStringView start, TStringView end) = 0;
    // The sum of a bound name set for the field of that kind and index.
    virtual double Load(int32_t handle, TSelectKind kind, int32_t kindIndex) = 0;
};

}  // namespace molvex
