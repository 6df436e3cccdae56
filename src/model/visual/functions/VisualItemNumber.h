/*
 * Declares a constant that is set from an input line or a file and then compiled into the program
 * as a plain number.
 */
#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// A fixed number, its one input line.
class TVisualItemNumber : public TVisualItemOf<TVisualItemNumber> {
public:
    static constexpr TStringView kName = u"Number";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    // Zero because the number comes as text through AddInput, not from another item.
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemNumber();
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    void Compile(TVisualCompiler& compiler) const override;
    int32_t ShowItemVisual(TVisualPairs& pairs) const override;
    bool LoadFile(TFileReader& reader, int32_t version) override;
    void SaveFile(TFileWriter& writer) const override;

    double Number() const { return FDouble; }

private:
    // Stays 0 until set; LoadFile fails when the value it read is not finite.
    double FDouble = 0;
};

}  // namespace molvex
