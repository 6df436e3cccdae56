#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "command/DataCommand.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/HttpServerContext.h"
#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// The most parameter lines one request may carry unless the server's settings say otherwise.
inline constexpr size_t kDefaultMaxRequestLines = 1000000;

// The session id of a request's header: "Authentication", else "Authorization", trimmed and without
// a leading "Uid " or "Uid="; empty when neither gives one.
TString RequestSessionId(const THttpServerContext& context);
// Whether the command a REST path names needs a session: a request for it whose header names no
// session is refused whatever its body, so the server answers it before the body is read.
bool RequestCommandNeedsSession(TStringView name);

// The request front of the data port: takes the session id from the "Authentication" or
// "Authorization" header and the text mode from the content type, and hands the body to the REST
// loader (ceApi) or the JSON-RPC loader (ceRpc). maxLines caps the parameter lines of a request.
void LoadDataRequest(THttpServerContext* context, THttpCommandEndpoint endpoint,
                     size_t maxLines = kDefaultMaxRequestLines);
// The REST loader. The command comes from the path before the body is looked at, and a session
// in the header is checked before the body is read, so a request that the command's check
// refuses is refused whatever its size; the body's lines are counted against maxLines before they
// are split. Then the NAME=value lines from the body, the Uid line; runs the command and sends its
// answer.
void LoadApiRequest(THttpServerContext* context, const TString& sessionId, bool textMode, std::string_view body,
                    size_t maxLines);
// Appends the NAME=value lines of a JSON body to the command's input, at most maxLines of them.
// False after the request has been answered: as invalid JSON, or as refused by the command (too
// many lines, a line break in a value).
bool JsonToCommandLines(THttpServerContext* context, TDataCommand& command, std::string_view body, size_t maxLines);
// Runs and sends the invalid-JSON answer for the REST endpoint; name is the command name as sent.
void AnswerInvalidJson(THttpServerContext* context, std::string_view body, const TString& name,
                       TStringView errorMessage);

}  // namespace molvex
