#pragma once

#include <cstdint>

#include "foundation/TypeString.h"

namespace molvex {

class THttpCommandStrings;

// Names a client may set must not hold TAB, LF, CR, "=", "[" or "]": they would break the
// NAME=value lines and the bracketed lists. A required text is a name (captions and values never
// are), and a name is at most MaxNameLength characters long: every object named by a client,
// through a command or an import, goes through these checks.
//
// True when it wrote an error: "Empty <label>." for a blank name when required; "Name too long."
// with Name=<its first 100 characters> and Length=<its length> for a required name longer than the
// limit; otherwise "Char is reserved: = [ ]" and <label>=<name> when checkReserved finds a reserved
// character.
bool CheckNameErrorEx(THttpCommandStrings& output, TStringView label, TStringView name, bool required,
                      bool checkReserved);
bool CheckNameError(THttpCommandStrings& output, TStringView label, TStringView name);
// The same with the limit given: a caller that checks many names (an import, a long list of
// items) reads MaxNameLength once rather than for each name.
bool CheckNameErrorEx(THttpCommandStrings& output, TStringView label, TStringView name, bool required,
                      bool checkReserved, int32_t maxLength);
// The longest name the server allows, in characters (the setting DataServiceMaxNameLength).
int32_t MaxNameLength();
// True when the name, with either separator, names an existing regular file (or a link to one).
bool CheckFileExists(THttpCommandStrings& output, TStringView fileName);
// The same, where the answer names the file as shown (a file of the area within the area).
bool CheckFileExists(THttpCommandStrings& output, TStringView fileName, TStringView shown);
// "[" becomes "(", "]" becomes ")"; TAB, LF, CR and "=" are deleted.
TString CheckCleanName(TStringView name);

}  // namespace molvex
