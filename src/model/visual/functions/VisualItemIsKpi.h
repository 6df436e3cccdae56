#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Whether the row being computed along a tree is a sum with a KPI; false anywhere else.
class TVisualItemIsKpi : public TVisualItemOf<TVisualItemIsKpi> {
public:
    static constexpr TStringView kName = u"IsKpi";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Tree";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemIsKpi();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
