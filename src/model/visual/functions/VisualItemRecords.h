#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The number of answer rows; 0 where the owner keeps no totals.
class TVisualItemRecords : public TVisualItemOf<TVisualItemRecords> {
public:
    static constexpr TStringView kName = u"Records";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemRecords();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
