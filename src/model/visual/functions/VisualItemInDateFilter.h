#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// Whether the date its input names, as a text, is among the dates of the query's filter, ignoring case.
class TVisualItemInDateFilter : public TVisualItemOf<TVisualItemInDateFilter> {
public:
    static constexpr TStringView kName = u"InDateFilter";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemInDateFilter();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
};

}  // namespace molvex
