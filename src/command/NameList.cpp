#include "command/NameList.h"

#include <algorithm>
#include <vector>

#include "command/Identifier.h"
#include "command/NameHashList.h"
#include "foundation/UtilString.h"

namespace molvex {

TIdentifier* TNameList::FindName(TStringView name, size_t& index) const {
    auto it = std::lower_bound(FList.begin(), FList.end(), name,
                               [](const TIdentifier* a, TStringView n) { return StrCompareKey(a->Name(), n) < 0; });
    index = static_cast<size_t>(it - FList.begin());
    if (it != FList.end() && StrCompareKey((*it)->Name(), name) == 0) return *it;
    return nullptr;
}

// A load or an import sorts up to millions of names at once: each name's sort key is made once
// rather than the collator comparing names afresh some twenty times each. Files are often written
// in name order, and the objects come in the order of their lines: then one comparison of each
// pair of neighbours is all the sort there is.
void TNameList::Sort() {
    // The objects lie all over memory: the reading of a group of them is started all at once,
    // then with those read the reading of their texts, then of their names.
    constexpr size_t kGroup = 16;
    const size_t count = FList.size();
    std::vector<TStringView> names(count);
    bool sorted = true;
    for (size_t first = 0; first < count; first += kGroup) {
        const size_t last = std::min(first + kGroup, count);
        for (size_t i = first; i < last; ++i) TouchMemory(FList[i]);
        for (size_t i = first; i < last; ++i) TouchMemory(FList[i]->Texts().Get());
        for (size_t i = first; i < last; ++i) TouchMemory(FList[i]->Name().data());
        for (size_t i = first; i < last; ++i) {
            names[i] = FList[i]->Name();
            if (sorted && i > 0) sorted = StrCompareKey(names[i - 1], names[i]) <= 0;
        }
    }
    if (sorted) return;
    const std::vector<size_t> order = StrSortKeyOrder(names);
    TIdentifierArray ordered(FList.size());
    for (size_t i = 0; i < order.size(); ++i) ordered[i] = FList[order[i]];
    FList = std::move(ordered);
}

void TNameList::InsertIdentifier(TIdentifier* identifier) {
    size_t index;
    if (FindName(identifier->Name(), index)) return;
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), identifier);
}

void TNameList::DeleteIndex(size_t index) { FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index)); }

bool TNameList::DeleteIdentifier(TIdentifier* identifier) {
    size_t index;
    if (FindName(identifier->Name(), index) != identifier) {
        // Another object may hold an equal key only in a list that breaks the unique-name rule;
        // fall back to the object itself so the index never keeps a freed object.
        auto it = std::find(FList.begin(), FList.end(), identifier);
        if (it == FList.end()) return false;
        FList.erase(it);
        return true;
    }
    DeleteIndex(index);
    return true;
}

int TNameList::DeleteIdentifiers(const TIdentifierArray& identifiers) {
    int deleted = 0;
    for (TIdentifier* identifier : identifiers) deleted += DeleteIdentifier(identifier) ? 1 : 0;
    return deleted;
}

}  // namespace molvex
