#pragma once

#include "foundation/HttpCommandStrings.h"
#include "foundation/TypeString.h"

namespace molvex {

// True for the parameter names whose values must never reach a log or an error answer: New, Old,
// Pass, Password, Uid, and every name ending in Password or equal to AdminPass.
bool IsSecretName(TStringView name);
// True when a NAME=value line names a secret (blanks ignored).
bool IsSecretLine(TStringView line);
// Replaces secret lines in place: a NAME=value line by "// *** Name replaced in log ***", a line
// carrying a secret as a JSON key by "*** Name replaced in log ***".
void CommandMaskSecrets(THttpCommandStrings& lines);

}  // namespace molvex
