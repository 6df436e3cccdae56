#pragma once

#include "foundation/TypeString.h"

namespace molvex {

// A reversible, keyless disguise for settings that must be stored but not shown in plain (the
// TLS key password in the control file, old user files' passwords). Not encryption.
// The scrambled text has one code unit per character of the Base64 form of the text's UTF-8
// bytes; every unit is a non-surrogate at or above U+0400, so it is safe in a UTF-8 text line.
TString ScrambleString(TStringView text);
// Gives the empty text when the input is not a scrambled text.
TString UnscrambleString(TStringView text);

// 64 upper-case hexadecimal digits from two new GUIDs.
TString NewLongToken();

}  // namespace molvex
