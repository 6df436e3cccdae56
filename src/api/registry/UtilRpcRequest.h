#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "command/DataCommand.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/HttpServerContext.h"
#include "foundation/TypeCommand.h"
#include "foundation/UtilJson.h"

namespace molvex {

// The JSON-RPC loader: turns the body (one request object, or plain-text lines) into input
// lines, runs the command and sends its answer. The method stands somewhere in the body, so a JSON
// body is read twice: first for the method, id and version, counting the parameter lines against
// maxLines without building them; then, once the command is known and a session in the header has
// passed its check, for the parameter lines themselves.
void LoadRpcRequest(THttpServerContext* context, const TString& sessionId, bool textMode, std::string_view body,
                    size_t maxLines);
// The one executor of calls made inside the server: creates the command named by input line 0
// for the JSON-RPC endpoint, applies the category and executes it. False, and no command, when
// there is no input line. textLines is the request text for the log (the input lines when
// nullptr); context may be nullptr.
bool ExecuteRpcCommand(THttpServerContext* context, const THttpCommandStrings* textLines,
                       const THttpCommandStrings& inputLines, const TString& rpcVersion, const TJsonVariant& rpcId,
                       THttpCommandCategory category, std::unique_ptr<TDataCommand>& command);
// The same for a command made already, new or renewed, for the command of input line 0.
void ExecuteRpcCommandObject(TDataCommand& command, const THttpCommandStrings* textLines,
                             const THttpCommandStrings& inputLines, const TString& rpcVersion,
                             const TJsonVariant& rpcId, THttpCommandCategory category);

}  // namespace molvex
