#pragma once

#include <cstddef>

#include "command/TypeIdentifier.h"

namespace molvex {

// The objects of a list sorted by name, by the locale's rules ignoring case, ties broken on the
// upper-cased name. It does not own them.
class TNameList {
public:
    size_t Count() const { return FList.size(); }
    TIdentifier* operator[](size_t index) const { return FList[index]; }
    const TIdentifierArray& List() const { return FList; }

    // The object of that name, or nullptr with index at the insertion point.
    TIdentifier* FindName(TStringView name, size_t& index) const;
    void Clear() { FList.clear(); }
    void Init(size_t count) { FList.assign(count, nullptr); }
    void Sort();
    void SetIdentifier(TIdentifier* identifier, size_t index) { FList[index] = identifier; }
    void AddIdentifier(TIdentifier* identifier) { FList.push_back(identifier); }
    // At its sorted place; nothing when the name is already there.
    void InsertIdentifier(TIdentifier* identifier);
    void DeleteIndex(size_t index);
    // By the object's current name; false when absent.
    bool DeleteIdentifier(TIdentifier* identifier);
    int DeleteIdentifiers(const TIdentifierArray& identifiers);

private:
    TIdentifierArray FList;
};

}  // namespace molvex
