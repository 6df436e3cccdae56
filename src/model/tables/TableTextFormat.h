#pragma once

#include "foundation/TypeString.h"

namespace molvex {

// The texts a table's text file holds besides names: its numbers and its Day and Second items in
// the formats a client chose. A date format is built of YYYY, MM and DD between separators
// (DD.MM.YYYY), a time format of HH, NN (or MM) and SS; formats come upper-cased, as the command
// layer hands them.

// A Double in the general format with at most 15 significant digits: fixed notation while the
// integer part has at most 15 digits and the value is 0 or at least 0.0001 in size, else the
// digits, "E" and the exponent without leading zeros or "+" (1.5E20, 5E-5). No thousands
// separators, no trailing zeros.
TString TableTextNumber(double value, char16_t decimalSeparator);
void AppendTableTextNumber(TString& line, double value, char16_t decimalSeparator);

// A Day item ("YYYY-MM-DD") written in the format; the name as it stands when it is no such date.
TString TableTextDate(TStringView item, TStringView format);
// A date text read in the format into the item name "YYYY-MM-DD"; false when it does not fit the
// format or names no day of the calendar.
bool TableTextReadDate(TStringView text, TStringView format, TString& item);
// The same for a Second item ("HH:NN:SS").
TString TableTextTime(TStringView item, TStringView format);
bool TableTextReadTime(TStringView text, TStringView format, TString& item);

}  // namespace molvex
