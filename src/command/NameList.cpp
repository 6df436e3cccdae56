#include "command/NameList.h"

#include <algorithm>
#include <vector>

#include "command/Identifier.h"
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
// rather than the collator comparing names afresh some twenty times each.
void TNameList::Sort() {
    // The objects lie all over memory: each is read a few steps after its reading was started,
    // and its name's text after that.
    constexpr size_t kObjectAhead = 16, kTextAhead = 8;
    const size_t count = FList.size();
    std::vector<TStringView> names(count);
    for (size_t i = 0; i < count; ++i) {
        if (i + kObjectAhead < count) __builtin_prefetch(FList[i + kObjectAhead]);
        if (i + kTextAhead < count) __builtin_prefetch(FList[i + kTextAhead]->Texts().Get());
        names[i] = FList[i]->Name();
        __builtin_prefetch(names[i].data());
    }
    const std::vector<size_t> order = StrSortKeyOrder(names);
    TIdentifierArray sorted(FList.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = FList[order[i]];
    FList = std::move(sorted);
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
