#pragma once

#include <memory>

#include "script/ScriptEngine.h"

namespace molvex {

// The vocabulary every run adds to Pascal and Basic: six constants, the functions of eight
// families, the classes TInternalCommand and TStrings, the per-run constants (ClientUserAgent,
// ClientUserAgentHash, ClientIp, ClientIpHash, ServerHost, ServerPort, User) and the objects
// Command1 to Command20 and Strings1 to Strings20. Built once, then shared by every run; the
// natives reach their run through the engine's host, the run's TScripter.
const std::shared_ptr<const TScriptLibrary>& ScripterLibrary();

}  // namespace molvex
