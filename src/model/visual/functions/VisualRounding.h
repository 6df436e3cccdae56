#pragma once

#include <cmath>
#include <cstdint>

namespace molvex {

// Rounding to the nearest whole number with halves to the even neighbour, whatever the rounding
// mode of the thread.
inline double VisualRoundEven(double value) {
    const double floor = std::floor(value);
    const double rest = value - floor;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(floor, 2.0) != 0)) return floor + 1;
    return floor;
}

// Whether a whole number fits the integer type the rounding functions form; a NaN does not.
inline bool VisualFitsInt32(double value) { return value >= -2147483648.0 && value <= 2147483647.0; }
inline bool VisualFitsInt64(double value) { return value >= -9223372036854775808.0 && value < 9223372036854775808.0; }

}  // namespace molvex
