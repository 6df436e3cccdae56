/*
 * Rounds a number at a chosen decimal digit by scaling it, rounding to a whole number and scaling
 * back. Both factors come from one table, whose middle entry, index 20, is 1.
 */
#include "model/visual/functions/VisualItemRoundTo.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualRounding.h"

namespace molvex {

namespace {

// 10^-20 to 10^20.
constexpr std::array<double, 41> kPowersOfTen = {
    1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7,
    1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,  1e6,  1e7,
    1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19, 1e20};

}  // namespace

TVisualItemRoundTo::TVisualItemRoundTo()
    : TVisualItemOf(u"Round To", u"Rounds a number to the specified digit.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number to be rounded.", u"Number of digits."});
}

void TVisualItemRoundTo::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemRoundTo::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const double a = VisualVarToDouble(values[0]);
    // The digit count is itself rounded first, so 2.5 digits act as 2. The clamp below keeps the
    // table indexes within 0 to 40, even for infinities.
    const double digits = VisualRoundEven(VisualVarToDouble(values[1]));
    // The power of ten the result is a multiple of, within 10^-20 to 10^20 (a NaN acts as 0 digits).
    const int32_t power = std::isnan(digits) ? 0 : static_cast<int32_t>(std::clamp(-digits, -20.0, 20.0));
    // 1234.567 with 2 digits has power -2: times 1e2 it is 123456.7, rounded 123457, and times
    // 1e-2 about 1234.57. With -2 digits power is 2, and the result is 1200.
    double scaled = a * kPowersOfTen[static_cast<size_t>(20 - power)];
    // Beyond 2^52 a Double holds no fraction left to round.
    if (std::fabs(scaled) < 4503599627370496.0) scaled = VisualRoundEven(scaled);
    values[0].SetDouble(scaled * kPowersOfTen[static_cast<size_t>(20 + power)]);
    return true;
}

}  // namespace molvex
