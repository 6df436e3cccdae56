/*
 * Helpers for request handlers: method names to and from text, guards that refuse unsuitable
 * requests, response senders and the setup of a module's middlewares. Both name conversions read
 * one table, kMethodNames. A guard that returns false has already answered through Refuse, so its
 * caller must stop there and send nothing more.
 */
#include "server/UtilHttp.h"

#include <sys/stat.h>

#include <memory>
#include <string>

#include "foundation/UtilString.h"
#include "server/HttpCookieMiddleware.h"
#include "server/HttpCorsMiddleware.h"
#include "server/HttpForwardMiddleware.h"
#include "server/HttpModule.h"
#include "server/ServerSettings.h"

namespace molvex {

namespace {

constexpr int kStatusBadRequest = 400;
constexpr int kStatusForbidden = 403;
constexpr int kStatusNotFound = 404;
constexpr int kStatusMethodNotAllowed = 405;

// A method without an entry in the table would be missing from "Allow" and be read from a request
// as Other.
struct TMethodName {
    THttpMethod Method;
    TStringView Name;
};

// In the order the names are listed in "Allow".
constexpr TMethodName kMethodNames[] = {
    {THttpMethod::Delete, u"DELETE"},   {THttpMethod::Get, u"GET"},     {THttpMethod::Head, u"HEAD"},
    {THttpMethod::Options, u"OPTIONS"}, {THttpMethod::Other, u"OTHER"}, {THttpMethod::Patch, u"PATCH"},
    {THttpMethod::Post, u"POST"},       {THttpMethod::Put, u"PUT"},
};

// Returns false whether or not the sending worked, so that a guard can end in "test ||
// Refuse(...)".
bool Refuse(THttpServerContext& context, int status) {
    context.SetStatusCode(status);
    context.SendEmpty();
    return false;
}

}  // namespace

TString HttpMethodsToText(THttpMethods methods) {
    TString text;
    for (const TMethodName& entry : kMethodNames) {
        if (!methods.Contains(entry.Method)) continue;
        if (!text.empty()) text += u", ";
        text += entry.Name;
    }
    return text;
}

TString HttpMethodToText(THttpMethod method) { return HttpMethodsToText({method}); }

// "OTHER" names no real method, so a request sent with it stays Other.
THttpMethod TextToHttpMethod(TStringView text) {
    // The comparison is exact, so "get" in lower case is Other.
    for (const TMethodName& entry : kMethodNames)
        if (entry.Method != THttpMethod::Other && entry.Name == text) return entry.Method;
    return THttpMethod::Other;
}

bool CheckClientIp(THttpServerContext& context, const TServerSettings& settings) {
    return settings.ClientIps().CheckIp(context.ClientAddress()) || Refuse(context, kStatusForbidden);
}

bool CheckRequestMethods(THttpServerContext& context, THttpMethods methods) {
    // An unknown method passes only when the set contains Other.
    if (methods.Contains(TextToHttpMethod(context.Method()))) return true;
    // Must come before Refuse, which sends the response. For Get and Head the value is "GET,
    // HEAD".
    context.SetResponseHeader("Allow", StrToUtf8(HttpMethodsToText(methods)));
    return Refuse(context, kStatusMethodNotAllowed);
}

bool CheckRequestSegments(THttpServerContext& context, size_t count) {
    return context.PathSegments().size() == count || Refuse(context, kStatusNotFound);
}

bool CheckRequestContent(THttpServerContext& context) {
    return !context.RequestBody().empty() || Refuse(context, kStatusBadRequest);
}

bool SendTextResponse(THttpServerContext& context, std::string_view contentType, TStringView text) {
    try {
        // The conversion sits inside the try as well, so its failure also ends as false.
        return context.SendResponse(contentType, StrToUtf8(text));
    } catch (...) {
        return false;
    }
}

bool SendStreamResponse(THttpServerContext& context, std::string_view contentType, int fd) {
    try {
        struct stat info {};
        // The size is taken from the descriptor at this moment and becomes the length of the
        // answer.
        if (fd < 0 || ::fstat(fd, &info) != 0) return false;
        return context.SendFileResponse(contentType, fd, 0, static_cast<uint64_t>(info.st_size));
    } catch (...) {
        return false;
    }
}

void AddModuleMiddlewares(THttpModule& module, const TServerSettings& settings, bool cookie, bool cors,
                          TStringView dataMethods, TStringView webMethods, bool forward) {
    // The order of these calls is the order in which the middlewares run. With all three flags set
    // but no origins configured, the module gets cookie and forward only; origins configured later
    // do not add the CORS one by themselves.
    if (cookie) module.AddMiddleware(std::make_unique<THttpCookieMiddleware>(settings));
    if (cors && !settings.Cors().empty())
        module.AddMiddleware(
            std::make_unique<THttpCorsMiddleware>(settings, TString(dataMethods), TString(webMethods), kCorsMaxAge));
    if (forward) module.AddMiddleware(std::make_unique<THttpForwardMiddleware>(settings));
}

}  // namespace molvex
