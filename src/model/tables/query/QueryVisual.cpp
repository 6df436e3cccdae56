#include "model/tables/query/QueryVisual.h"

#include <algorithm>
#include <cmath>

#include "foundation/UtilString.h"
#include "model/tables/query/ConsolidationWriter.h"
#include "storage/ConsolidationSort.h"
#include "storage/ConsolidationStorage.h"
#include "storage/StorageSelect.h"

namespace molvex {

namespace {

TVisualKind VisualKind(TSelectKind kind) {
    switch (kind) {
        case TSelectKind::skDimension:
            return TVisualKind::vkDimension;
        case TSelectKind::skDouble:
            return TVisualKind::vkDouble;
        case TSelectKind::skString:
            return TVisualKind::vkString;
    }
    return TVisualKind::vkNone;
}

}  // namespace

TQueryVisual::TQueryVisual(const TStorageSelect& selects, const TConsolidationWriter& writer)
    : FSelects(selects), FWriter(writer), FVisual(TVisualSource::vsSelect, this) {}

bool TQueryVisual::Parse(TStringList lines, THttpCommandStrings& output) { return FVisual.Parse(lines, output, false); }

void TQueryVisual::Run(const TConsolidationStorage& result) {
    FDoubleCount = static_cast<size_t>(FSelects.DoubleCount());
    FStringCount = static_cast<size_t>(FSelects.StringCount());
    const size_t records = static_cast<size_t>(result.Count());
    FDoubles.assign(records * FDoubleCount, 0.0);
    FStrings.assign(records * FStringCount, TString());
    std::vector<int32_t> items(static_cast<size_t>(FSelects.DimensionCount()), 0);
    for (size_t record = 0; record < records; ++record) {
        const auto at = static_cast<uint32_t>(record);
        double* doubles = FDoubles.data() + record * FDoubleCount;
        TString* strings = FStrings.data() + record * FStringCount;
        for (const TSelect& select : FSelects.List()) {
            const auto column = static_cast<size_t>(select.KindIndex);
            switch (select.Kind) {
                case TSelectKind::skDimension:
                    items[column] = result.SelectItem(at, select);
                    break;
                case TSelectKind::skDouble:
                    doubles[column] = result.SelectDouble(at, select);
                    break;
                case TSelectKind::skString:
                    strings[column] = result.SelectString(at, select);
                    break;
            }
        }
        RunRow(items, {doubles, FDoubleCount}, {strings, FStringCount});
    }
}

void TQueryVisual::RunRow(std::span<const int32_t> items, std::span<double> doubles, std::span<TString> strings) {
    FVisual.Run(TVisualRecord{items, doubles, strings}, false);
}

double TQueryVisual::Double(uint32_t record, const TSelect& select) const {
    return FDoubles[static_cast<size_t>(record) * FDoubleCount + static_cast<size_t>(select.KindIndex)];
}

const TString& TQueryVisual::String(uint32_t record, const TSelect& select) const {
    return FStrings[static_cast<size_t>(record) * FStringCount + static_cast<size_t>(select.KindIndex)];
}

void TQueryVisual::Sort(const TConsolidationSort& sort, const TConsolidationStorage& result,
                        std::vector<uint32_t>& rows) const {
    const auto rank = [](const std::vector<std::pair<int32_t, int32_t>>& ranks, int32_t item) {
        const auto found = std::lower_bound(ranks.begin(), ranks.end(), std::pair<int32_t, int32_t>{item, INT32_MIN});
        return found != ranks.end() && found->first == item ? found->second : item;
    };
    // Below 0, 0 or above 0 as the engine's sort compares; a NaN decides nothing.
    const auto compare = [&](uint32_t a, uint32_t b) {
        for (const TConsolidationSort::TSort& key : sort.List()) {
            const TSelect& select = FSelects[key.Select];
            double difference = 0;
            switch (select.Kind) {
                case TSelectKind::skDimension: {
                    const int32_t itemA = result.SelectItem(a, select), itemB = result.SelectItem(b, select);
                    difference = key.Ranks.empty()
                                     ? static_cast<double>(itemA) - itemB
                                     : static_cast<double>(rank(key.Ranks, itemA)) - rank(key.Ranks, itemB);
                    break;
                }
                case TSelectKind::skDouble:
                    difference = Double(a, select) - Double(b, select);
                    break;
                case TSelectKind::skString:
                    difference = StrCompareText(String(a, select), String(b, select));
                    break;
            }
            if (std::isnan(difference)) continue;
            if (difference != 0) return key.Order == TOrder::orDescending ? -difference : difference;
        }
        return 0.0;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) { return compare(a, b) < 0; });
}

bool TQueryVisual::FindField(TStringView name, TVisualKind& kind, int32_t& index) const {
    const TSelect* select = FSelects.FindCaption(name);
    if (select == nullptr) return false;
    kind = VisualKind(select->Kind);
    index = select->KindIndex;
    return true;
}

const TSelect* TQueryVisual::FindKind(TVisualKind kind, int32_t index) const {
    for (const TSelect& select : FSelects.List())
        if (VisualKind(select.Kind) == kind && select.KindIndex == index) return &select;
    return nullptr;
}

TString TQueryVisual::FieldName(TVisualKind kind, int32_t index) const {
    const TSelect* select = FindKind(kind, index);
    return select != nullptr ? select->Caption : TString();
}

TString TQueryVisual::ItemText(int32_t level, int32_t item, TStringView format) const {
    const TSelect* select = FindKind(TVisualKind::vkDimension, level);
    if (select == nullptr) return TString();
    if (format.empty()) return FWriter.ItemText(*select, item);
    TSelect formatted = *select;
    formatted.Format = format;
    return FWriter.ItemText(formatted, item);
}

int32_t TQueryVisual::FieldDimension(int32_t level) const {
    const TSelect* select = FindKind(TVisualKind::vkDimension, level);
    return select != nullptr ? select->Dimension : -1;
}

}  // namespace molvex
