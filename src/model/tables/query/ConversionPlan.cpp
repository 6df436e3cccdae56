#include "model/tables/query/ConversionPlan.h"

#include <algorithm>

#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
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

const TItemConversion& TConversionPlan::Conversion(const TDimension& source, const TDimension& target) {
    for (const auto& entry : FEntries)
        if (entry->Source == &source && entry->Target == &target) return entry->Conversion;
    auto entry = std::make_unique<TEntry>();
    entry->Source = &source;
    entry->Target = &target;
    entry->Conversion = BuildConversion(source, target);
    FEntries.push_back(std::move(entry));
    return FEntries.back()->Conversion;
}

}  // namespace molvex
