#include "model/visual/VisualRegistry.h"

#include <algorithm>
#include <array>

#include "foundation/UtilString.h"
#include "model/visual/VisualItem.h"
#include "model/visual/functions/VisualItemAddition.h"
#include "model/visual/functions/VisualItemField.h"
#include "model/visual/functions/VisualItemLookup.h"
#include "model/visual/functions/VisualItemNumber.h"
#include "model/visual/functions/VisualItemText.h"
// Query
#include "model/visual/functions/VisualItemCumulatedIndex.h"
#include "model/visual/functions/VisualItemCumulatedSum.h"
#include "model/visual/functions/VisualItemFieldMax.h"
#include "model/visual/functions/VisualItemFieldMin.h"
#include "model/visual/functions/VisualItemFieldSum.h"
#include "model/visual/functions/VisualItemFilter.h"
#include "model/visual/functions/VisualItemInDateFilter.h"
#include "model/visual/functions/VisualItemNew.h"
#include "model/visual/functions/VisualItemRecords.h"
#include "model/visual/functions/VisualItemValue.h"

namespace molvex {

namespace {

struct TVisualClass {
    TStringView Group;
    TStringView Name;
    TStringView ShortName;
    int32_t ItemInputCount;
    std::unique_ptr<TVisualItem> (*Create)();
};

template <typename T>
constexpr TVisualClass Class() {
    return {T::kGroupName, T::kName, T::kShortName, T::kItemInputCount,
            []() -> std::unique_ptr<TVisualItem> { return std::make_unique<T>(); }};
}

// The function classes in catalogue order: by group, and within a group by keyword.
constexpr std::array kClasses = {
    Class<TVisualItemAddition>(), Class<TVisualItemNumber>(), Class<TVisualItemText>(),
    Class<TVisualItemField>(),    Class<TVisualItemLookup>(),
    // Query
    Class<TVisualItemCumulatedIndex>(),
    Class<TVisualItemCumulatedSum>(),
    Class<TVisualItemFieldMax>(),
    Class<TVisualItemFieldMin>(),
    Class<TVisualItemFieldSum>(),
    Class<TVisualItemFilter>(),
    Class<TVisualItemInDateFilter>(),
    Class<TVisualItemNew>(),
    Class<TVisualItemRecords>(),
    Class<TVisualItemValue>(),
};

// Aliases the factory knows besides the keywords; the dictionary knows only the short names.
struct TVisualAlias {
    TStringView Alias;
    TStringView Name;
};
constexpr std::array<TVisualAlias, 1> kAliases = {{{u"ADD", TVisualItemAddition::kName}}};

std::unordered_map<TString, TVisualName> BuildVisualNames() {
    std::unordered_map<TString, TVisualName> names;
    std::vector<TVisualInfo> infos;
    GetVisualInfos(infos, false);
    for (const TVisualInfo& info : infos) {
        names.try_emplace(StrUpperTrim(info.Name), TVisualName{info.Name, info.ItemInputCount});
        if (!info.ShortName.empty())
            names.try_emplace(StrUpperTrim(info.ShortName), TVisualName{info.ShortName, info.ItemInputCount});
    }
    return names;
}

}  // namespace

void GetVisualInfos(std::vector<TVisualInfo>& infos, bool sorted) {
    infos.clear();
    for (const TVisualClass& entry : kClasses) {
        TVisualInfo info{TString(entry.Group), TString(entry.Name), TString(entry.ShortName), entry.ItemInputCount};
        if (!sorted) {
            infos.push_back(std::move(info));
            continue;
        }
        const auto at = std::lower_bound(
            infos.begin(), infos.end(), info,
            [](const TVisualInfo& a, const TVisualInfo& b) { return StrCompareText(a.Name, b.Name) < 0; });
        if (at != infos.end() && StrCompareText(at->Name, info.Name) == 0) continue;
        infos.insert(at, std::move(info));
    }
}

const std::unordered_map<TString, TVisualName>& VisualNames() {
    static const std::unordered_map<TString, TVisualName> names = BuildVisualNames();
    return names;
}

void LoadVisualNames() { VisualNames(); }

std::unique_ptr<TVisualItem> CreateVisualItem(TStringView keyword) {
    TString key = StrUpperAlnum(keyword);
    for (const TVisualAlias& alias : kAliases)
        if (key == alias.Alias) key = StrUpperAlnum(alias.Name);
    for (const TVisualClass& entry : kClasses)
        if (key == StrUpperAlnum(entry.Name)) return entry.Create();
    return nullptr;
}

}  // namespace molvex
