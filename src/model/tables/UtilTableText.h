#pragma once

#include "foundation/TypeString.h"

namespace molvex {

// A String value as a line of a table's text copy holds it: TAB as "&#9;", CR LF as one "&#10;",
// a remaining LF as "&#10;" and a remaining CR as "&#13;", so that every record stays one line.
TString TableTextString(TStringView value);

}  // namespace molvex
