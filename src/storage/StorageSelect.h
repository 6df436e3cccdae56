#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeDate.h"
#include "foundation/TypeString.h"
#include "storage/TypeItemConversion.h"
#include "storage/TypeSelect.h"
#include "storage/TypeStorage.h"

namespace molvex {

// A set of item numbers as bits from the smallest one: the items of a select's group, asked once
// per source record.
struct TItemBits {
    int32_t First = 0;
    std::vector<uint64_t> Words;

    // The items, ascending.
    static TItemBits FromSorted(const std::vector<int32_t>& items);
    bool Contains(int32_t item) const {
        const int64_t offset = static_cast<int64_t>(item) - First;
        if (offset < 0 || offset >= static_cast<int64_t>(Words.size()) * 64) return false;
        return (Words[static_cast<size_t>(offset >> 6)] >> (offset & 63)) & 1;
    }
};

// One group of a grouped select: a record counts for the select only when the item of its level
// Index (converted when the group's dimension is another date or time dimension than the level's)
// is one of Items.
struct TSelectGroup {
    int32_t Index = -1;
    // The level's items converted to the group's dimension; nullptr for the level's own items.
    const TItemConversion* Conversion = nullptr;
    int32_t Dimension = -1;
    // Ascending, without repeats.
    std::vector<int32_t> Items;
    TItemBits Bits;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    bool FindItem(int32_t item, int32_t& index) const;
    // Inserts the item at its place unless it is there.
    void AddItem(int32_t item);
    // Builds the bits Admits reads; a consolidation prepares its groups before the walk.
    void Prepare() { Bits = TItemBits::FromSorted(Items); }
    bool Admits(int32_t sourceItem) const {
        return Bits.Contains(Conversion != nullptr ? Conversion->Convert(sourceItem) : sourceItem);
    }
};
using TSelectGroupArray = std::vector<TSelectGroup>;

// One column of a consolidation or record listing over a source storage: a dimension (possibly
// converted to another date or time dimension), or a Double or String field with its aggregation
// kind, or a grouped field that only records of its groups feed. The planner resolves names,
// conversions and groups; the engine reads levels, field indexes and arrays.
struct TSelect {
    TSelectKind Kind = TSelectKind::skDimension;
    // The position in the list, and among the selects of the same kind (the column of a row).
    int32_t Index = 0;
    int32_t KindIndex = 0;
    // The source level (dimension selects and CountItems selects, which count a dimension's items)
    // or the source field; -1 for a calculated field.
    int32_t StorageIndex = -1;
    TString Name;
    TString Caption;
    TString Format;
    // Output values are divided by it.
    double Division = 1;
    TValueCalc ValueCalc = TValueCalc::vcSet;
    // The number of the dimension a dimension select shows or a CountItems select counts.
    int32_t Dimension = -1;
    // The source level's items converted to Dimension; nullptr when the level holds Dimension.
    const TItemConversion* Conversion = nullptr;
    int32_t DateOffset = 0;
    TDateCalc DateCalc = TDateCalc::dcNone;
    // Ascending by the group dimension's number.
    TSelectGroupArray Groups;
    bool IsGroup = false;
    bool Total = false;
    // Set by the consolidation: whether the select made its own result level or field, and the
    // result level or field whose values it shows.
    bool NewActive = false;
    int32_t NewStorageIndex = -1;

    bool IsCalcOrGroup() const { return DateOffset != 0 || DateCalc != TDateCalc::dcNone || IsGroup; }
    bool IsCalculated() const { return ValueCalc == TValueCalc::vcScript; }
    // The item of the source level as this select shows or counts it.
    int32_t ConvertItem(int32_t sourceItem) const {
        return Conversion != nullptr ? Conversion->Convert(sourceItem) : sourceItem;
    }
    // Whether the record of these source items (one per level) lies in every group.
    bool AdmitsGroups(const int32_t* items) const;
    // Finds or inserts the group of a dimension at its place by the dimension's number.
    TSelectGroup& AddGroup(int32_t level, const TItemConversion* conversion, int32_t dimension);
};
using TSelectArray = std::vector<TSelect>;

// The select list of one request over a source storage: the ordered columns of the answer. The
// planner appends selects in the order of the command's parameter lines; the consolidation then
// gives each select its result level or field.
class TStorageSelect {
public:
    TStorageSelect() = default;

    const TSelectArray& List() const { return FList; }
    TSelectArray& List() { return FList; }
    const TSelect& operator[](int32_t index) const { return FList[static_cast<size_t>(index)]; }
    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    int32_t DimensionCount() const { return FDimensionCount; }
    int32_t DoubleCount() const { return FDoubleCount; }
    int32_t StringCount() const { return FStringCount; }
    const TValueCalcArray& DoubleValueCalcs() const { return FDoubleValueCalcs; }
    const TValueCalcArray& StringValueCalcs() const { return FStringValueCalcs; }
    // The KindIndex of every dimension select that gets total rows.
    const std::vector<int32_t>& TotalKindIndexes() const { return FTotalKindIndexes; }
    // The dimension the request named last (DIMENSION): Show Table Items matches its FIND against
    // this dimension's items; -1 when none was named.
    int32_t LastDimension() const { return FLastDimension; }
    void SetLastDimension(int32_t dimension) { FLastDimension = dimension; }

    // Appends a select with Index and KindIndex set from its place, and answers it (valid until the
    // next add). Groups come sorted by their dimension.
    TSelect& AddSelect(TSelect select);

    // Whether a dimension select reads the source level.
    bool HasDimension(int32_t level) const;
    // The first dimension select of the level without a conversion, or nullptr.
    const TSelect* FindNoConversionDimension(int32_t level) const;
    // The first Double or String select of that source field name, and the first select of any kind
    // (or the first Double select) of that caption; names compare ignoring case and surrounding
    // blanks. nullptr when none.
    const TSelect* FindField(TStringView name) const;
    const TSelect* FindCaption(TStringView caption) const;
    const TSelect* FindDoubleCaption(TStringView caption) const;
    bool HasCalculated() const;

private:
    TSelectArray FList;
    int32_t FDimensionCount = 0;
    int32_t FDoubleCount = 0;
    int32_t FStringCount = 0;
    TValueCalcArray FDoubleValueCalcs;
    TValueCalcArray FStringValueCalcs;
    std::vector<int32_t> FTotalKindIndexes;
    int32_t FLastDimension = -1;
};

}  // namespace molvex
