#pragma once

#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"
#include "server/TypeServer.h"

namespace molvex {

// ---- Server type ---------------------------------------------------------------------------
// "HttpSys" or "BuiltIn".
TString ServerTypeToText(TServerType serverType);
// Trimmed, case ignored: "HttpSys" and "HTTP.sys" name http.sys; every other text the built-in server.
TServerType TextToServerType(TStringView text);

// ---- Log directory -------------------------------------------------------------------------
// True for an empty set; otherwise only for a directory that is not blank and exists.
bool CheckLogDirectory(THttpCommandKindSet kinds, TStringView directory);
// Whether the log directory of the process's log settings is not blank and exists.
bool CheckServerLogDirectory();

}  // namespace molvex
