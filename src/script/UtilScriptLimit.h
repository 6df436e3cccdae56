#pragma once

#include <cstdint>

#include "foundation/TypeString.h"

namespace molvex {

enum class TScriptStop : uint8_t;  // script/ScriptEngine.h

// The error text of a run ended by a limit: "Time limit exceeded.", "Memory limit exceeded." or
// "Stack overflow."; empty for a stop that is no limit (none, a halt).
TString ScriptLimitMessage(TScriptStop stop);

}  // namespace molvex
