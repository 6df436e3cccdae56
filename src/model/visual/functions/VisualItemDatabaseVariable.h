#pragma once

#include "model/visual/VisualItemOf.h"

namespace molvex {

// The value of the database variable its input names; an empty text when the database has none of
// that name.
class TVisualItemDatabaseVariable : public TVisualItemOf<TVisualItemDatabaseVariable> {
public:
    static constexpr TStringView kName = u"DatabaseVariable";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Database";
    static constexpr int32_t kItemInputCount = 1;

    TVisualItemDatabaseVariable();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;

private:
    mutable TString FName;
};

}  // namespace molvex
