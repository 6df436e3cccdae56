#pragma once

#include <cmath>
#include <cstdint>

#include "model/visual/TypeVisual.h"
#include "model/visual/UtilVisual.h"

namespace molvex {

// An input's value turned into its text in place, so that a text input is not copied and a slot
// reuses its buffer.
inline TStringView VisualInputText(TVisualVar& value) {
    if (value.Kind != TVisualVarKind::Text) {
        VisualVarToText(value, value.Text);
        value.Kind = TVisualVarKind::Text;
    }
    return value.Text;
}

// A position or count taken from an input: its number rounded to the nearest whole number, halves
// to even, clamped to 32 bits; NaN reads as 0.
inline int64_t VisualInputWhole(const TVisualVar& value) {
    const double number = VisualVarToDouble(value);
    if (std::isnan(number)) return 0;
    if (number >= 2147483647.0) return 2147483647;
    if (number <= -2147483648.0) return -2147483648LL;
    return static_cast<int64_t>(std::nearbyint(number));
}

}  // namespace molvex
