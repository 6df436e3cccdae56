#pragma once

#include <cstddef>
#include <string_view>

#include "foundation/HttpServerContext.h"
#include "foundation/TypeString.h"
#include "server/TypeHttp.h"

namespace molvex {

class THttpModule;
class TServerSettings;

// ---- Method names --------------------------------------------------------------------------
// The upper-case names of the members in the order DELETE, GET, HEAD, OPTIONS, OTHER, PATCH,
// POST, PUT, joined by ", "; empty for the empty set.
TString HttpMethodsToText(THttpMethods methods);
TString HttpMethodToText(THttpMethod method);
// The method of a request by its upper-case name; a name not listed is Other.
THttpMethod TextToHttpMethod(TStringView text);

// ---- Request guards ------------------------------------------------------------------------
// Each answers True when the request may go on. A refusal sets the status (and "Allow" for 405)
// and sends the response without a body.

// 403 unless the server's allowed client addresses take the request's client address.
bool CheckClientIp(THttpServerContext& context, const TServerSettings& settings);
// 405 with "Allow" listing the methods unless the request's method is one of them.
bool CheckRequestMethods(THttpServerContext& context, THttpMethods methods);
// 404 unless the path has exactly count segments (empty segments are not counted).
bool CheckRequestSegments(THttpServerContext& context, size_t count);
// 400 when the request has no body; an empty body counts as none.
bool CheckRequestContent(THttpServerContext& context);

// ---- Responses -----------------------------------------------------------------------------
// Sends the text as UTF-8 without a byte-order mark, with its content type and length (only the
// headers for HEAD). False when the response could not be sent; nothing escapes from it, since
// the middlewares and answer writers that call it have no one above them to catch.
bool SendTextResponse(THttpServerContext& context, std::string_view contentType, TStringView text);
// Sends the open file from its start, with its content type and the file's size as the length
// (only the headers for HEAD). The file goes out in blocks, never whole in memory; the caller keeps
// it open until this returns. False when it could not be sent; nothing escapes from it.
bool SendStreamResponse(THttpServerContext& context, std::string_view contentType, int fd);

// ---- Modules -------------------------------------------------------------------------------
// The CORS methods texts of the data-port modules.
inline constexpr char16_t kCorsDataPortMethods[] = u"POST, OPTIONS";
inline constexpr char16_t kCorsWebPortMethods[] = u"GET, HEAD, OPTIONS";
// Seconds a browser may keep a preflight answer.
inline constexpr int kCorsMaxAge = 86400;

// Adds the middlewares to a new module in the order they run: cookie, CORS (only when the flag is
// set and origins are configured at this moment), then forward.
void AddModuleMiddlewares(THttpModule& module, const TServerSettings& settings, bool cookie, bool cors,
                          TStringView dataMethods, TStringView webMethods, bool forward);

}  // namespace molvex
