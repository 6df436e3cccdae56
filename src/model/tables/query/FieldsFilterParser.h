#pragma once

#include "foundation/TypeString.h"
#include "storage/TypeFieldsFilter.h"

namespace molvex {

class THttpCommandStrings;
class TLevelDimensions;
class TStorageFieldsFilter;

// Reads FILTERFIELD texts into a storage's fields filter: entries [Field].[Compare].[Value]
// separated by commas. The field is a level's dimension (its items compared by name), else a
// Double field (the value a number in the fixed format), else a String field; the compare one of
// its keywords, ignoring case. The names are resolved here, once, so the filter checks records
// by level, index and item number alone.
class TFieldsFilterParser {
public:
    TFieldsFilterParser(const TLevelDimensions& dimensions, TStorageFieldsFilter& filter)
        : FDimensions(dimensions), FFilter(filter) {}

    // Appends the conditions of one text; at the first failing entry writes its error ("Invalid
    // filter field.", "Invalid field." with Field, "Invalid compare." with Compare, "Invalid
    // value." with Value) and answers false, keeping the conditions appended before it.
    bool AddField(TStringView text, THttpCommandStrings& output);
    // The compare a keyword names ("Contains" or "CO", "NotEqual" or "NE", ...).
    static bool ParseCompare(TStringView text, TCompare& compare);

private:
    const TLevelDimensions& FDimensions;
    TStorageFieldsFilter& FFilter;
};

}  // namespace molvex
