#pragma once

#include <string>
#include <string_view>

namespace molvex {

// The value of a hexadecimal digit, either letter case; -1 for any other character.
int HexDigitValue(char c);
// The bytes a URL's text stands for: "%" and two hexadecimal digits is that byte, and with
// plusIsSpace (a query) "+" is a blank. A "%" that is not followed by two hexadecimal digits stays
// as it is.
std::string PercentDecode(std::string_view text, bool plusIsSpace);

}  // namespace molvex
