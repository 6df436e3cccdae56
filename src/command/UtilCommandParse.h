#pragma once

#include <cstdint>

#include "foundation/TypeAttribute.h"
#include "foundation/TypeParse.h"
#include "foundation/TypeString.h"
#include "foundation/UtilParse.h"

namespace molvex {

class TDataCommand;
class THttpCommandStrings;

// The parsers of parameter values and of the command's parameters, read typed. Each writes one error
// line (and at most one value line) for the first problem it finds and returns false; the lists are
// split as ParseSplitList splits them.

// The error line with one value line naming what failed; false, so a parser can end with it.
bool FailValue(THttpCommandStrings& output, TStringView message, TStringView name, TStringView value);

// Each name of the comma lists that values hold (the lines of a list parameter), in order, until
// take answers false; then false.
template <typename F>
bool ForEachListedName(const TStringList& values, F&& take) {
    for (const TString& value : values) {
        TStringArray parts;
        ParseSplitComma(value, parts);
        for (const TString& part : parts)
            if (!take(part)) return false;
    }
    return true;
}
bool ParseBoolean(THttpCommandStrings& output, TStringView text, bool& b);
bool ParseNumber(THttpCommandStrings& output, TStringView text, double& d);
// Empty, "1", "DEFAULT" and "NONE" (any case) and 0 all mean no division: 1.
bool ParseDivision(THttpCommandStrings& output, TStringView text, double& d);
bool ParseDateOffset(THttpCommandStrings& output, TStringView text, int32_t& i);

// Entry lists in the form of ParseSplitList; the result is emptied first.
// [field].[value]: at least two parts, parts after the second ignored.
bool ParseValues(THttpCommandStrings& output, TStringView text, TParseValueArray& values);
// [field1].[field2]: exactly two parts.
bool ParseCopies(THttpCommandStrings& output, TStringView text, TParseCopyArray& copies);
// [field1].[field2].[factor]: the factor is 1 when missing or empty.
bool ParseLookups(THttpCommandStrings& output, TStringView text, TParseLookupArray& lookups);

// [name].[value] entries appended to the array when the value is not empty and the pair is new;
// with clean, names and values are treated by CheckCleanName first.
bool ParseAttributes(THttpCommandStrings& output, TStringView text, bool clean, TAttributeArray& attributes);
// The values of the Attribute parameter, in order; a pair replaces the value of an attribute of the
// same name, even by an empty value, and is appended otherwise.
bool ParseAttributeParameters(THttpCommandStrings& output, const TStringList& values, bool clean,
                              TAttributeArray& attributes);
// A comma list of names appended to the array; a name already present fails.
bool ParseStandardAttributes(THttpCommandStrings& output, TStringView text, TStringList& names);

// The comma lists of every value of that parameter, collected without repeats; found tells whether
// it was given.
bool ParseFieldList(TDataCommand& command, TStringView parameterName, bool& found, TStringList& names);
bool ParseFields(TDataCommand& command, TStringView parameterName, TStringList& names);
// The same for the parameter's values as a command read them.
bool ParseFieldList(THttpCommandStrings& output, TStringView parameterName, const TStringList& values,
                    TStringList& names);
// The parameters Caption1 to Caption10 set those captions; the others keep their values.
bool ParseCaptions(TDataCommand& command, TCaptionArray& captions);

// The parameter's last given value: of several lines, the last one counts, as it does for captions
// and values. False, with the value untouched, when the parameter is not given.
bool LastGiven(const TDataCommand& command, TStringView name, TString& value);

}  // namespace molvex
