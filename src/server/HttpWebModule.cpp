/*
 * Serves static files over HTTP through a chain of checks, where the first one that fails ends the
 * request. The module's entry point tests the service switch, the client address and the local
 * port before the request goes further. ServeWebRequest needs only the context and the settings,
 * no module object, and passes the type and length of what was sent to the log.
 */
#include "server/HttpWebModule.h"

#include <string>
#include <utility>
#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "foundation/Log.h"
#include "foundation/UtilString.h"
#include "server/ServerSettings.h"
#include "server/StaticFiles.h"
#include "server/UtilHttp.h"
#include "server/WebAuthentication.h"

namespace molvex {

namespace {

constexpr int kStatusNotFound = 404;

void AnswerNotFound(THttpServerContext& context) {
    context.SetStatusCode(kStatusNotFound);
    context.SendEmpty();
}

}  // namespace

THttpWebModule::THttpWebModule(TString baseUri, const TServerSettings& settings)
    : THttpModule(std::move(baseUri), settings) {
    // No session cookie on the web port; CORS with the web port's methods alone.
    AddModuleMiddlewares(*this, settings, false, true, u"", kCorsWebPortMethods, true);
}

void THttpWebModule::ProcessRequest(THttpServerContext& context) const {
    // A switched-off service gives 404 before the client address is even looked at.
    if (!Settings().WebService()) return AnswerNotFound(context);
    if (!CheckClientIp(context, Settings())) return;
    if (!Settings().CheckWebServicePort(context.LocalPort())) return AnswerNotFound(context);
    ProcessWebRequest(context);
}

void THttpWebModule::ProcessDataRequest(THttpServerContext& context) const { AnswerNotFound(context); }

void ServeWebRequest(THttpServerContext& context, const TServerSettings& settings) {
    if (!CheckRequestMethods(context, {THttpMethod::Get, THttpMethod::Head})) return;
    std::string path;
    if (!NormaliseWebPath(context.RequestPath(), path)) return AnswerNotFound(context);
    TStaticFile file;
    // Opened before the authentication because that needs the real path; a missing file is
    // reported only afterwards, so a client that fails the authentication does not learn whether
    // the file exists.
    const bool found = OpenStaticFile(StrToUtf8(settings.WebServiceDirectory()), path, file);
    // The path asked for and where the file really lies: a web directory reached by another
    // spelling or through a link is still protected.
    std::vector<std::string> paths{path};
    // With "/a/x.html" leading to "/b/x.html" both paths are checked; equal paths are checked
    // once.
    if (found && file.RealPath() != path) paths.push_back(file.RealPath());
    if (!CheckWebAuthentication(context, paths)) return;
    if (!found) return AnswerNotFound(context);
    std::string contentType;
    uint64_t length = 0;
    // Type and length are filled in by the sending, so only a send that reports success is logged.
    if (SendStaticFile(context, file, contentType, length)) LogWebRequest(context, contentType, length);
}

void LogWebRequest(THttpServerContext& context, std::string_view contentType, uint64_t contentLength) {
    if (!Log().Active()) return;
    THttpCommandStrings lines;
    lines.Add(u"ContentType=" + Utf8ToStr(contentType));
    lines.Add(u"ContentLength=" + Utf8ToStr(std::to_string(contentLength)));
    Log().AddWeb(&context, &lines);
}

}  // namespace molvex
