#pragma once

#include <memory>

#include "model/visual/VisualItemOf.h"

namespace molvex {

// On a sum row of a consolidation with totals or along a tree, the present value of the group's
// output field, so the sums the consolidation cumulated stay; on any other row the value of its
// input, which is not run on a sum row.
class TVisualItemFillSum : public TVisualItemOf<TVisualItemFillSum> {
public:
    static constexpr TStringView kName = u"FillSum";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Tree";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemFillSum();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;
    bool CallReadsRecord() const override { return true; }

private:
    // Whether the row is no sum row, ahead of input 1.
    class TSumStep;
    std::unique_ptr<TSumStep> FSumStep;

public:
    ~TVisualItemFillSum() override;
};

}  // namespace molvex
