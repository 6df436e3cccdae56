#pragma once

#include <cstdint>
#include <span>

#include "foundation/TypeString.h"
#include "storage/TypeSelect.h"

namespace molvex {

// What a formula expression asks of the consolidation that runs it: in the fill phase it announces
// the item sets it needs, each under a key text; in the load phase it reads the value of a key, of
// other sums or of rubrics for the field being computed. The formula consolidation implements it.
// The keys and names handed over live in the expression's buffers: valid only during the call.
class TFormulaExpressionHost {
public:
    virtual ~TFormulaExpressionHost() = default;

    virtual void InsertNames(TStringView key, std::span<const TString> names) = 0;
    virtual void InsertRange(TStringView key, TStringView from, TStringView to) = 0;
    virtual void InsertTreeNames(TStringView key, TStringView tree, std::span<const TString> sums) = 0;

    virtual double LoadKey(TStringView key, TSelectKind kind, int32_t kindIndex) = 0;
    virtual double LoadSums(std::span<const TString> sums, TSelectKind kind, int32_t kindIndex) = 0;
    virtual double LoadSumRange(TStringView from, TStringView to, TSelectKind kind, int32_t kindIndex) = 0;
    virtual double LoadRubrics(std::span<const TString> rubrics, TSelectKind kind, int32_t kindIndex) = 0;
    virtual double LoadRubricRange(TStringView from, TStringView to, TSelectKind kind, int32_t kindIndex) = 0;
};

}  // namespace molvex
