/*
 * Holds the columns of a request and the groups that limit which records feed them. AddSelect
 * numbers a select within the list and within its kind, while AddGroup and AddItem keep groups and
 * their items sorted so that both are found by bisection. AdmitsGroups tests a record against bits
 * and not against the item lists, so Prepare has to run after the last AddItem. The Find methods
 * scan the list in order and answer the first match.
 */
#include "storage/StorageSelect.h"

#include <algorithm>

#include "foundation/UtilString.h"

namespace molvex {

// No items leave no words, and Contains then answers false for every number.
TItemBits TItemBits::FromSorted(const std::vector<int32_t>& items) {
    TItemBits bits;
    if (items.empty()) return bits;
    bits.First = items.front();
    const int64_t span = static_cast<int64_t>(items.back()) - bits.First + 1;
    // Rounds up to whole words: a span of 65 takes two.
    bits.Words.assign(static_cast<size_t>((span + 63) / 64), 0);
    for (const int32_t item : items) {
        const int64_t offset = static_cast<int64_t>(item) - bits.First;
        // With First 10, item 75 has offset 65 and sets bit 1 of word 1.
        bits.Words[static_cast<size_t>(offset >> 6)] |= uint64_t(1) << (offset & 63);
    }
    return bits;
}

bool TSelectGroup::FindItem(int32_t item, int32_t& index) const {
    const auto place = std::lower_bound(Items.begin(), Items.end(), item);
    // Set on a miss too, as the position where the item belongs; AddItem inserts there.
    index = static_cast<int32_t>(place - Items.begin());
    return place != Items.end() && *place == item;
}

// Changes Items only; Bits keeps its old content until the next Prepare.
void TSelectGroup::AddItem(int32_t item) {
    int32_t index = 0;
    if (FindItem(item, index)) return;
    Items.insert(Items.begin() + index, item);
}

// Groups are joined by and: one rejecting group is enough, and a select without groups admits
// every record. The array must reach as far as the highest group Index.
bool TSelect::AdmitsGroups(const int32_t* items) const {
    for (const TSelectGroup& group : Groups)
        if (!group.Admits(items[group.Index])) return false;
    return true;
}

TSelectGroup& TSelect::AddGroup(int32_t level, const TItemConversion* conversion, int32_t dimension) {
    auto place = std::lower_bound(Groups.begin(), Groups.end(), dimension,
                                  [](const TSelectGroup& group, int32_t number) { return group.Dimension < number; });
    // A group already there is returned with its first level and conversion; the arguments given
    // now are ignored.
    if (place != Groups.end() && place->Dimension == dimension) return *place;
    TSelectGroup group;
    group.Index = level;
    group.Conversion = conversion;
    group.Dimension = dimension;
    // The reference lasts only until another group is inserted, which may move the elements.
    return *Groups.insert(place, std::move(group));
}

TSelect& TStorageSelect::AddSelect(TSelect select) {
    // Taken before the append, so the count equals the position the select is about to get.
    select.Index = Count();
    switch (select.Kind) {
        case TSelectKind::skDimension:
            select.KindIndex = FDimensionCount++;
            if (select.Total) FTotalKindIndexes.push_back(select.KindIndex);
            break;
        case TSelectKind::skDouble:
            select.KindIndex = FDoubleCount++;
            // Pushed in step with the counter, so a Double select's KindIndex also finds its
            // aggregation kind in this array.
            FDoubleValueCalcs.push_back(select.ValueCalc);
            break;
        case TSelectKind::skString:
            select.KindIndex = FStringCount++;
            FStringValueCalcs.push_back(select.ValueCalc);
            break;
    }
    // Only groups present at this moment raise the flag, so they belong in the select before it is
    // added.
    if (!select.Groups.empty()) select.IsGroup = true;
    // Clears whatever the passed select carried, so a copy of a used one starts without a result
    // level or field.
    select.NewActive = false;
    select.NewStorageIndex = -1;
    FList.push_back(std::move(select));
    return FList.back();
}

// Converted selects count too, unlike in FindNoConversionDimension.
bool TStorageSelect::HasDimension(int32_t level) const {
    return std::any_of(FList.begin(), FList.end(), [&](const TSelect& select) {
        return select.Kind == TSelectKind::skDimension && select.StorageIndex == level;
    });
}

const TSelect* TStorageSelect::FindNoConversionDimension(int32_t level) const {
    for (const TSelect& select : FList)
        if (select.Kind == TSelectKind::skDimension && select.StorageIndex == level && select.Conversion == nullptr)
            return &select;
    return nullptr;
}

const TSelect* TStorageSelect::FindField(TStringView name) const {
    // Dimension selects are passed over, so one with the same name cannot hide a field.
    for (const TSelect& select : FList)
        if (select.Kind != TSelectKind::skDimension && StrSame(select.Name, name)) return &select;
    return nullptr;
}

const TSelect* TStorageSelect::FindCaption(TStringView caption) const {
    for (const TSelect& select : FList)
        if (StrSame(select.Caption, caption)) return &select;
    return nullptr;
}

const TSelect* TStorageSelect::FindDoubleCaption(TStringView caption) const {
    for (const TSelect& select : FList)
        if (select.Kind == TSelectKind::skDouble && StrSame(select.Caption, caption)) return &select;
    return nullptr;
}

bool TStorageSelect::HasCalculated() const {
    return std::any_of(FList.begin(), FList.end(), [](const TSelect& select) { return select.IsCalculated(); });
}

}  // namespace molvex
