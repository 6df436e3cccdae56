#pragma once

#include <memory>

#include "model/visual/VisualItem.h"

namespace molvex {

// On a sum row of a consolidation with totals or along a tree, the present value of the group's
// output field, so the sums the consolidation cumulated stay; on any other row the value of its
// input, which is not run on a sum row.
class TVisualItemFillSum : public TVisualItem {
public:
    static constexpr TStringView kName = u"FillSum";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Tree";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemFillSum();
    TStringView Name() const override { return kName; }
    TStringView ShortName() const override { return kShortName; }
    TStringView GroupName() const override { return kGroupName; }
    int32_t ItemInputCount() const override { return kItemInputCount; }
    bool AddInput(THttpCommandStrings& output, TStringView value) override { return AddItemInput(output, value); }
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    bool CallReadsRecord() const override { return true; }
    int32_t ShowItemVisual(TVisualPairs& pairs) const override { return ShowItemInputs(pairs); }
    bool LoadFile(TFileReader& reader, int32_t) override { return LoadItemInputs(reader); }
    void SaveFile(TFileWriter& writer) const override { SaveItemInputs(writer); }

private:
    // Whether the row is no sum row, ahead of input 1.
    class TSumStep;
    std::unique_ptr<TSumStep> FSumStep;

public:
    ~TVisualItemFillSum() override;
};

}  // namespace molvex
