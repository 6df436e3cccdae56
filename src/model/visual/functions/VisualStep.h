#pragma once

#include <cmath>
#include <cstdint>

#include "model/visual/VisualItem.h"

namespace molvex {

// A piece of a function's code that is no function of the catalogue: the test before a branch, or
// the value a branch ends with. The functions that pull an input only on some records emit their
// branches around these, so a run still takes no allocation and touches no item but through Call.
class TVisualStep final : public TVisualItem {
public:
    using TFunction = void (*)(TVisualVar* values);

    explicit TVisualStep(TFunction function) : TVisualItem(u"", u"", {}), FFunction(function) {}
    TStringView Name() const override { return TStringView(); }
    TStringView ShortName() const override { return TStringView(); }
    TStringView GroupName() const override { return TStringView(); }
    int32_t ItemInputCount() const override { return 0; }
    bool AddInput(THttpCommandStrings&, TStringView) override { return false; }
    void Compile(TVisualCompiler&) const override {}
    bool Call(TVisual&, const TVisualRecord&, TVisualVar* values) const override {
        FFunction(values);
        return true;
    }
    bool CallReadsRecord() const override { return false; }
    int32_t ShowItemVisual(TVisualPairs&) const override { return 0; }
    bool LoadFile(TFileReader&, int32_t) override { return true; }
    void SaveFile(TFileWriter&) const override {}

    // Emitted with no inputs: pushes whether the value on top of the stack, read as a number, is
    // not 0 (a NaN is not 0), leaving that value in place for the branch that needs it.
    static const TVisualStep& IsNotZero();
    // Emitted with one input: the value read as a number.
    static const TVisualStep& ToDouble();
    // Emitted with no inputs: the integer 0, which the conversions read as 0, "" and true.
    static const TVisualStep& IntegerZero();

private:
    TFunction FFunction;
};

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
