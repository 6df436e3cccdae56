#pragma once

#include <memory>

#include "foundation/DataCommand.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/HttpServerContext.h"
#include "foundation/TypeCommand.h"
#include "foundation/UtilJson.h"

namespace molvex {

// The JSON-RPC loader: turns the body (one request object, or plain-text lines) into input
// lines, runs the command and sends its answer.
void LoadRpcRequest(THttpServerContext* context, const TString& sessionId, bool textMode,
                    const THttpCommandStrings& bodyLines);
// The one executor of JSON-RPC requests and of calls made inside the server: creates the command
// named by input line 0 for the JSON-RPC endpoint, applies the category and executes it. False,
// and no command, when there is no input line. textLines is the request text for the log (the
// input lines when nullptr); context may be nullptr.
bool ExecuteRpcCommand(THttpServerContext* context, const THttpCommandStrings* textLines,
                       const THttpCommandStrings& inputLines, const TString& rpcVersion, const TJsonVariant& rpcId,
                       THttpCommandCategory category, std::unique_ptr<TDataCommand>& command);

}  // namespace molvex
