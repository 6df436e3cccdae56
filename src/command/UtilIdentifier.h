#pragma once

#include <cstdint>

#include "command/TypeIdentifier.h"

namespace molvex {

class THttpCommandStrings;

// Binary search of an array sorted by number.
bool IdentifierExists(int32_t number, const TIdentifierArray& identifiers);
// Inserts at the place that keeps the array sorted by number; false when the number is present.
bool IdentifierInsert(TIdentifier* identifier, TIdentifierArray& identifiers);
// Compares two objects by a sort key: names and captions by the locale's rules ignoring case.
int IdentifierCompare(const TIdentifier& a, const TIdentifier& b, TIdentifierSort sort);
// Ascending for ioAscending, descending for the other two orders.
void IdentifierSortArray(TIdentifierSort sort, TIdentifierOrder order, TIdentifierArray& identifiers);
// The value of a Sort parameter: KEY or KEY.ORDER, with keyName as another word for the name.
bool IdentifierParseSort(THttpCommandStrings& output, TStringView keyName, TStringView text, TIdentifierSort& sort,
                         TIdentifierOrder& order);

}  // namespace molvex
