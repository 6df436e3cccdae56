/*
 * Keeps names in one sorted vector, so a range of names is a run of neighbouring entries.
 * InsertName and NameRange both work from the position FindName gives.
 */
#include "model/trees/TreeKpiList.h"

#include <algorithm>
#include <utility>

#include "foundation/UtilString.h"

namespace molvex {

bool TTreeKpiList::FindName(TStringView name) const {
    int32_t index;
    return FindName(name, index);
}

bool TTreeKpiList::FindName(TStringView name, int32_t& index) const {
    auto it = std::lower_bound(FList.begin(), FList.end(), name,
                               [](const TTreeKpi& entry, TStringView n) { return StrCompareKey(entry.Name, n) < 0; });
    index = static_cast<int32_t>(it - FList.begin());
    return it != FList.end() && StrCompareKey(it->Name, name) == 0;
}

void TTreeKpiList::InsertName(TStringView name, int32_t y) {
    int32_t index;
    if (FindName(name, index)) {
        FList[index].Y.push_back(y);
        return;
    }
    FList.insert(FList.begin() + index, TTreeKpi{TString(name), {y}});
}

void TTreeKpiList::NameRange(TStringView startName, TStringView endName, std::vector<int32_t>& ys) const {
    ys.clear();
    if (FList.empty()) return;
    if (StrCompareKey(startName, endName) > 0) std::swap(startName, endName);
    int32_t start, end;
    // The result is not needed: on a miss, start is already the first name after startName.
    FindName(startName, start);
    if (start == Count()) return;
    if (!FindName(endName, end)) {
        if (end == 0) return;
        // On a miss, end is one past the last name in range. With B, D, F and the range C to E,
        // end goes from 2 to 1 and D alone is taken; for C to C it drops below start and the loop
        // does not run.
        --end;
    }
    for (int32_t i = start; i <= end; ++i) ys.insert(ys.end(), FList[i].Y.begin(), FList[i].Y.end());
}

}  // namespace molvex
