#include "model/tables/query/ConversionPlan.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"

namespace molvex {

TItemConversion BuildConversion(const TDimension& source, const TDimension& target) {
    TItemConversion conversion;
    const TItemList& items = source.Items();
    if (items.Count() == 0) return conversion;
    int32_t first = items.Item(0).Number();
    int32_t last = first;
    for (size_t index = 1; index < items.Count(); ++index) {
        first = std::min(first, items.Item(index).Number());
        last = std::max(last, items.Item(index).Number());
    }
    conversion.First = first;
    conversion.Numbers.assign(static_cast<size_t>(static_cast<int64_t>(last) - first + 1), -1);
    for (size_t index = 0; index < items.Count(); ++index) {
        TItem& item = items.Item(index);
        conversion.Numbers[static_cast<size_t>(static_cast<int64_t>(item.Number()) - first)] =
            ConvertItemNumber(item, target);
    }
    return conversion;
}

namespace {

// What a conversion was built from. Generations are unique over time, so a dimension made later at
// the address of a deleted one never finds the old conversion.
struct TConversionKey {
    const TDimension* Source;
    uint64_t SourceGeneration;
    const TDimension* Target;
    uint64_t TargetGeneration;
    const void* Calendar;
    int32_t OffsetMonth;

    bool operator==(const TConversionKey&) const = default;
};

TConversionKey KeyOf(const TDimension& source, const TDimension& target) {
    const TDimensionList* dimensions = source.Dimensions();
    const TModelDatabase* database = dimensions ? dimensions->Database() : nullptr;
    return {&source,
            source.Items().Generation(),
            &target,
            target.Items().Generation(),
            dimensions ? static_cast<const void*>(&dimensions->Calendar()) : nullptr,
            database ? database->OffsetMonth() : 1};
}

// A few recent conversions over all databases: a request converts along one or two pairs, and a
// date dimension's conversion is one number per day of the calendar.
constexpr size_t kKeptConversions = 16;

}  // namespace

std::shared_ptr<const TItemConversion> SharedConversion(const TDimension& source, const TDimension& target) {
    static std::mutex lock;
    static std::vector<std::pair<TConversionKey, std::shared_ptr<const TItemConversion>>> kept;
    const TConversionKey key = KeyOf(source, target);
    {
        std::lock_guard guard(lock);
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i].first == key) {
                // The most recent stays last, so the oldest is the one to go.
                std::rotate(kept.begin() + static_cast<std::ptrdiff_t>(i),
                            kept.begin() + static_cast<std::ptrdiff_t>(i) + 1, kept.end());
                return kept.back().second;
            }
    }
    auto conversion = std::make_shared<const TItemConversion>(BuildConversion(source, target));
    std::lock_guard guard(lock);
    std::erase_if(kept, [&key](const auto& entry) { return entry.first == key; });
    if (kept.size() == kKeptConversions) kept.erase(kept.begin());
    kept.emplace_back(key, conversion);
    return conversion;
}

const TItemConversion& TConversionPlan::Conversion(const TDimension& source, const TDimension& target) {
    for (const TEntry& entry : FEntries)
        if (entry.Source == &source && entry.Target == &target) return *entry.Conversion;
    FEntries.push_back({&source, &target, SharedConversion(source, target)});
    return *FEntries.back().Conversion;
}

}  // namespace molvex
