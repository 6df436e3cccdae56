#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

class TVisualItem;

// The kind of a group's output field and of a field a function reads.
enum class TVisualKind : uint8_t { vkDimension, vkDouble, vkNone, vkString, vkVariable };

// Where a function may be used; descriptive only, the catalogue shows and filters by it.
enum class TVisualTarget : uint8_t { vtNone, vtAll, vtSelect, vtStep, vtTable, vtTablecalculation };

// The owner of a visual, which decides the names a visual knows.
enum class TVisualSource : uint8_t {
    vsFormulaSelect,
    vsSelect,
    vsStep,
    vsTable,
    vsTablecalculation,
    vsTablechange,
    vsTotalSelect,
    vsTreeSelect
};

class TVisualTargetSet {
public:
    TVisualTargetSet() = default;
    TVisualTargetSet(std::initializer_list<TVisualTarget> targets) {
        for (TVisualTarget target : targets) Include(target);
    }
    void Include(TVisualTarget target) { FBits = static_cast<uint8_t>(FBits | Bit(target)); }
    bool Contains(TVisualTarget target) const { return (FBits & Bit(target)) != 0; }

private:
    static uint8_t Bit(TVisualTarget target) { return static_cast<uint8_t>(1u << static_cast<unsigned>(target)); }
    uint8_t FBits = 0;
};

// The number of variables a visual keeps, named Var1 to Var20 in parameter lines.
constexpr int32_t kVisualVariableCount = 20;

// The most a visual may hold, so that what one request or one damaged file describes costs the
// server no more than it can bear: its groups, the items of one group and of all groups, and the
// items nested in one another along one path of a group's tree (the compiler walks that path on
// the stack). Past one, a parse answers "Visual too large." with the bound, and a file's visual is
// dropped.
constexpr int32_t kVisualMaxGroups = 1000;
constexpr int32_t kVisualMaxItems = 10000;
constexpr int32_t kVisualMaxAllItems = 100000;
constexpr int32_t kVisualMaxDepth = 250;
// A text form makes several lines per item (the item, its id, its inputs, its position) and may
// give a function a long list of fixed inputs: what it makes is bounded at this many lines per
// item the bounds above allow.
constexpr int32_t kVisualLinesPerItem = 16;

// A bound a visual went past: its name as an answer gives it, and its value.
struct TVisualBound {
    TStringView Name;
    int32_t Value = 0;
};
constexpr TVisualBound kVisualGroupsBound{u"MaxGroups", kVisualMaxGroups};
constexpr TVisualBound kVisualItemsBound{u"MaxItems", kVisualMaxItems};
constexpr TVisualBound kVisualAllItemsBound{u"MaxVisualItems", kVisualMaxAllItems};
constexpr TVisualBound kVisualDepthBound{u"MaxDepth", kVisualMaxDepth};

// The longest text (in UTF-16 code units) a function may build for one value. Replace multiplies a
// text and variables carry texts from group to group and row to row, so a few short lines could
// otherwise ask for gigabytes: a function measures its result before it builds it and fails past
// this, and a request's visual then answers "Visual too large." with the bound.
constexpr int32_t kVisualMaxTextLength = 1048576;
constexpr TVisualBound kVisualTextLengthBound{u"MaxTextLength", kVisualMaxTextLength};

// A value items hand each other. Integer is the odd kind a few functions give; the conversions
// treat it as they treat any value they do not know.
enum class TVisualVarKind : uint8_t { Null, Double, Text, Boolean, Integer };

struct TVisualVar {
    TVisualVarKind Kind = TVisualVarKind::Null;
    bool Boolean = false;
    double Double = 0;
    int64_t Integer = 0;
    TString Text;

    // The setters keep the text buffer, so a stack slot that once held a text does not allocate
    // again for a shorter one.
    void SetNull() { Kind = TVisualVarKind::Null; }
    void SetDouble(double value) { Kind = TVisualVarKind::Double, Double = value; }
    void SetBoolean(bool value) { Kind = TVisualVarKind::Boolean, Boolean = value; }
    void SetInteger(int64_t value) { Kind = TVisualVarKind::Integer, Integer = value; }
    void SetText(TStringView value) { Kind = TVisualVarKind::Text, Text.assign(value.data(), value.size()); }
    void Assign(const TVisualVar& value) {
        Kind = value.Kind;
        Boolean = value.Boolean;
        Double = value.Double;
        Integer = value.Integer;
        if (value.Kind == TVisualVarKind::Text) Text.assign(value.Text);
    }
};

// A group's output field, or the field a function reads: its kind and its index within the kind
// (dimension level, Double or String field, variable 0 to 19).
struct TVisualField {
    TVisualKind Kind = TVisualKind::vkNone;
    int32_t Index = -1;
    // Only the Field function sets it, for the dimension item's text.
    TString Format;

    void Init() { Kind = TVisualKind::vkNone, Index = -1; }
    void SetField(TVisualKind kind, int32_t index) { Kind = kind, Index = index; }
    // Two fields of the kind swapped places.
    void MoveField(TVisualKind kind, int32_t oldIndex, int32_t newIndex) {
        if (Kind != kind) return;
        if (Index == oldIndex)
            Index = newIndex;
        else if (Index == newIndex)
            Index = oldIndex;
    }
    // A field of the kind went; the one this names is gone when it was that one.
    void DeleteField(TVisualKind kind, int32_t index) {
        if (Kind != kind) return;
        if (index < Index)
            --Index;
        else if (index == Index)
            Init();
    }
};

// The consolidation row a visual runs on, as the tree functions read it: whether it is a sum row, its
// depth (0 for the first level) and whether it is a sum with a KPI. Which of them a function takes
// depends on the visual's source.
struct TVisualRow {
    int32_t Level = 0;
    bool IsSum = false;
    bool IsKpi = false;
};

// One item input: the id of the item that feeds it, and that item once the group is linked.
struct TVisualInput {
    TString Name;
    TVisualItem* Item = nullptr;
};

// Name and value pairs, in order, as a visual is shown back ("Group", "Item", "ItemInput" ...).
using TVisualPairs = std::vector<std::pair<TString, TString>>;

// The record or row a visual runs on: its items (one per dimension level) and its own Double and
// String values, which the groups write in place.
struct TVisualRecord {
    std::span<const int32_t> Items;
    std::span<double> Doubles;
    std::span<TString> Strings;
};

}  // namespace molvex
