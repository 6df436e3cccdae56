#include "server/HttpWellKnownModule.h"

#include <chrono>
#include <thread>
#include <utility>

#include "api/description/UtilSpecification.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/Log.h"
#include "foundation/UtilString.h"
#include "server/ServerSettings.h"
#include "server/UtilHttp.h"

namespace molvex {

namespace {

constexpr int kWellKnownOk = 200;
constexpr int kWellKnownNotFound = 404;
constexpr std::chrono::milliseconds kServeDelay{10};
constexpr char16_t kWellKnownMethods[] = u"GET, HEAD, OPTIONS";

}  // namespace

THttpWellKnownModule::THttpWellKnownModule(TString baseUri, const TServerSettings& settings)
    : THttpModule(std::move(baseUri), settings) {
    AddModuleMiddlewares(*this, settings, false, true, kWellKnownMethods, kCorsWebPortMethods, true);
}

void THttpWellKnownModule::ProcessDataRequest(THttpServerContext& context) const {
    if (!CheckRequestMethods(context, {THttpMethod::Get, THttpMethod::Head}) || !CheckRequestSegments(context, 2))
        return;
    LoadWellKnownRequest(context);
}

void LoadWellKnownRequest(THttpServerContext& context) {
    // Nothing is left to answer a failure here: the response stays as far as it got.
    try {
        const TStringList segments = context.PathSegments();
        const TString name = segments.size() > 1 ? segments[1] : TString();
        if (!StrSame(name, u"OpenApi.Json")) {
            context.SetStatusCode(kWellKnownNotFound);
            context.SendEmpty();
            return;
        }
        const THttpSharedBody document = ServeOpenApi(context);
        // A client fetching the document in a loop is slowed. The wait holds the request thread: a
        // held answer would go out through the few I/O threads, which carry a document of this size
        // at a fraction of the rate the request threads write it. What a client does not read at
        // once goes out from the shared document without the thread.
        std::this_thread::sleep_for(kServeDelay);
        context.SetStatusCode(kWellKnownOk);
        context.SendSharedResponse("application/json; charset=utf-8", document);
        LogWellKnownRequest(context, name);
    } catch (...) {
    }
}

void LogWellKnownRequest(THttpServerContext& context, const TString& documentName) {
    if (!Log().Active()) return;
    THttpCommandStrings input;
    input.Add(documentName);
    Log().AddData(&context, THttpCommandEndpoint::ceWellKnown, THttpCommandKind::ckRead, u"", u"", false, nullptr,
                  &input, nullptr, nullptr);
}

}  // namespace molvex
