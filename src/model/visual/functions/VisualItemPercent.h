#pragma once

#include <vector>

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The item data of Percent and PercentDeviation: the ids of inputs 1 and 2, as files have always
// held them, the id of input 3 joined to the second after CR LF when there is one. Ids are single
// lines, so item data with two plain ids reads as before, input 3 then fed by no item.
bool LoadPercentInputs(TFileReader& reader, std::vector<TVisualInput>& inputs);
void SavePercentInputs(TFileWriter& writer, const std::vector<TVisualInput>& inputs);

// a * 100 / b, or input 3 when b is 0. With no item on input 2, input 3 is the reference instead, and
// a reference of 0 gives the integer 0. The input not needed is not run.
class TVisualItemPercent : public TVisualItemOf<TVisualItemPercent> {
public:
    static constexpr TStringView kName = u"Percent";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Math";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemPercent();
    void Compile(TVisualCompiler& compiler) const override;
    bool LoadFile(TFileReader& reader, int32_t version) override;
    void SaveFile(TFileWriter& writer) const override;
};

}  // namespace molvex
