#pragma once

#include <cstdint>
#include <span>

#include "foundation/TypeString.h"
#include "storage/TypeSelect.h"

namespace molvex {

// What a formula expression asks of the consolidation that runs it. In the fill phase it announces
// the item sets it needs, each under a key text, and gets back a handle for each; in the load phase
// it reads by handle the value of an item set, of other sums or of rubrics for the field being
// computed. Sums and rubrics are bound the first time the load phase reaches them; an item set the
// fill phase did not announce at that place is looked up by its key. After that every load reads
// by the handle alone, so the host looks no name up per field. The formula consolidation
// implements it. The keys and names handed over live in the expression's buffers: valid only
// during the call.
class TFormulaExpressionHost {
public:
    virtual ~TFormulaExpressionHost() = default;

    virtual int32_t InsertNames(TStringView key, std::span<const TString> names) = 0;
    virtual int32_t InsertRange(TStringView key, TStringView from, TStringView to) = 0;
    virtual int32_t InsertTreeNames(TStringView key, TStringView tree, std::span<const TString> sums) = 0;
    // The handle of a key as announced; a key never announced reads 0.
    virtual int32_t FindKey(TStringView key) = 0;

    virtual int32_t BindSums(std::span<const TString> sums) = 0;
    virtual int32_t BindSumRange(TStringView from, TStringView to) = 0;
    virtual int32_t BindRubrics(std::span<const TString> rubrics) = 0;
    virtual int32_t BindRubricRange(TStringView from, TStringView to) = 0;

    // The value of a bound item set, sums or rubrics for the field of that kind and index.
    virtual double Load(int32_t handle, TSelectKind kind, int32_t kindIndex) = 0;
};

}  // namespace molvex
