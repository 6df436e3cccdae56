#include "command/NameList.h"

#include <algorithm>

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

void TNameList::Sort() {
    std::sort(FList.begin(), FList.end(),
              [](const TIdentifier* a, const TIdentifier* b) { return StrCompareKey(a->Name(), b->Name()) < 0; });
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
