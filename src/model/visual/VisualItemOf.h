#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "model/visual/VisualItem.h"

namespace molvex {

// What every function class answers from its own constants (kName, kShortName, kGroupName,
// kItemInputCount), which the registry also reads without making an item: a class derives from
// TVisualItemOf<itself> (or <itself, the shape it shares>) and states only its constants and its
// behaviour.
template <typename TSelf, typename TBase = TVisualItem>
class TVisualItemOf : public TBase {
public:
    TStringView Name() const override { return TSelf::kName; }
    TStringView ShortName() const override { return TSelf::kShortName; }
    TStringView GroupName() const override { return TSelf::kGroupName; }
    int32_t ItemInputCount() const override { return TSelf::kItemInputCount; }

protected:
    using TBase::TBase;
};

}  // namespace molvex
