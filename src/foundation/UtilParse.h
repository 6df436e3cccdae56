#pragma once

#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

using TStringArray = TStringList;
using TStringArrayArray = std::vector<TStringArray>;

// Trims; drops one surrounding pair of "[" and "]" and trims again.
TString ParseTrimBracket(TStringView text);
// The same as a view of the text.
TStringView ParseTrimBracketView(TStringView text);
// Splits at the first occurrence of the character; without it, left is the whole text.
void ParseSplitAt(TStringView text, char16_t ch, TString& left, TString& right);
void ParseNameValue(TStringView text, TString& name, TString& value);
TString ParseName(TStringView text);
TString ParseValue(TStringView text);
TString ParseValueOrText(TStringView text);
// Splits at the character outside square brackets; brackets do not nest. Parts stay raw. False
// with no parts when the text holds nothing but blanks, ".", "[" and "]".
bool ParseSplit(TStringView text, char16_t ch, TStringArray& parts);
// As ParseSplit at "," or ".", each part trimmed and unbracketed.
bool ParseSplitComma(TStringView text, TStringArray& parts);
bool ParseSplitPoint(TStringView text, TStringArray& parts);
// "[a].[b],[c].[d]" gives (a, b) and (c, d); entries that split to nothing are skipped.
void ParseSplitList(TStringView text, TStringArrayArray& entries);

}  // namespace molvex
