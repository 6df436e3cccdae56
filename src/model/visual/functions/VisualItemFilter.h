#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The items a client put in place of a filter's name, its fourth input line. The text is not kept in
// a file.
class TVisualItemFilter : public TVisualItemOf<TVisualItemFilter> {
public:
    static constexpr TStringView kName = u"Filter";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Query";
    static constexpr int32_t kItemInputCount = 0;

    TVisualItemFilter();
    bool AddInput(THttpCommandStrings& output, TStringView value) override;
    void Compile(TVisualCompiler& compiler) const override;

    const TString& Filter() const { return FFilter; }

private:
    TString FFilter;
};

}  // namespace molvex
