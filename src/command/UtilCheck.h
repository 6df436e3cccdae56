#pragma once

#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;
class THttpCommandStrings;

// Names a client may set must not hold TAB, LF, CR, "=", "[" or "]": they would break the
// NAME=value lines and the bracketed lists.
//
// True when it wrote an error: "Empty <label>." for a blank name when required, otherwise
// "Char is reserved: = [ ]" and <label>=<name> when checkReserved finds a reserved character.
bool CheckNameErrorEx(TDataCommand& command, TStringView label, TStringView name, bool required, bool checkReserved);
bool CheckNameError(TDataCommand& command, TStringView label, TStringView name);
// The same checks for an operation that is given only its output lines.
bool CheckNameErrorEx(THttpCommandStrings& output, TStringView label, TStringView name, bool required,
                      bool checkReserved);
bool CheckNameError(THttpCommandStrings& output, TStringView label, TStringView name);
// True when the name, with either separator, names an existing regular file (or a link to one).
bool CheckFileExists(TDataCommand& command, TStringView fileName);
// "[" becomes "(", "]" becomes ")"; TAB, LF, CR and "=" are deleted.
TString CheckCleanName(TStringView name);

}  // namespace molvex
