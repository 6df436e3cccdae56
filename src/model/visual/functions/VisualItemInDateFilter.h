#pragma once

#include "model/visual/VisualItem.h"

namespace molvex {

// Whether the date its input names, as a text, is among the dates of the query's filter, ignoring case.
class TVisualItemInDateFilter : public TVisualItem {
public:
    static constexpr TStringView kName = u"InDateFilter";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemInDateFilter();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    int32_t ShowItemVisual(TVisualPairs& pairs) const override;
    bool LoadFile(TFileReader& reader, int32_t version) override;
    void SaveFile(TFileWriter& writer) const override;
};

}  // namespace molvex
