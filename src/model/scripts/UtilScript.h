#pragma once

#include "foundation/TypeString.h"
#include "model/scripts/ScriptRunner.h"

namespace molvex {

class THttpCommandStrings;

// "Basic" or "Pascal".
TString ScriptLanguageName(TScriptLanguage language);
// Basic for "Basic" (trimmed, any case); Pascal for every other text, the empty one included, so
// a damaged or foreign file never stops a load.
TScriptLanguage ScriptLanguageFromName(TStringView name);
// The LANGUAGE parameter, upper-cased by the command core and compared exactly: BASIC, BAS, B or
// PASCAL, PAS, P. Otherwise "Invalid language." with Language=<value>, and language unchanged.
bool ParseScriptLanguage(THttpCommandStrings& output, TStringView value, TScriptLanguage& language);

}  // namespace molvex
