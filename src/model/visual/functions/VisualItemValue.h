#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The present value of the group's own output field: as the record had it when the run began, unless
// an earlier group of the run wrote that field.
class TVisualItemValue : public TVisualItemOf<TVisualItemValue> {
public:
    static constexpr TStringView kName = u"Value";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemValue();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    bool CallReadsRecord() const override { return true; }
};

}  // namespace molvex
