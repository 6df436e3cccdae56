#pragma once

#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

class TItem;

// One entry of an item request ([item].[rubric].[factor].[invisible]) once its parts are read.
struct TFormulaItemFactor {
    TItem* Item = nullptr;
    TString Rubric{};
    double Factor = 1.0;
    bool Invisible = false;
};
using TFormulaItemFactorArray = std::vector<TFormulaItemFactor>;

}  // namespace molvex
