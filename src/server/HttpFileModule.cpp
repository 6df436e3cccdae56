/*
 * Serves file reads and uploads: construction attaches the middlewares, NeedsSession judges a
 * request by its header, and ProcessDataRequest passes what its checks accept to LoadFileRequest.
 */
#include "server/HttpFileModule.h"

#include <utility>

#include "server/FileRequest.h"
#include "server/ServerSettings.h"
#include "server/UtilHttp.h"

namespace molvex {

namespace {

constexpr char16_t kCorsFileMethods[] = u"GET, HEAD, PUT, OPTIONS";

}  // namespace

THttpFileModule::THttpFileModule(TString baseUri, const TServerSettings& settings)
    : THttpModule(std::move(baseUri), settings) {
    AddModuleMiddlewares(*this, settings, true, true, kCorsFileMethods, kCorsWebPortMethods, true);
}

bool THttpFileModule::NeedsSession(const THttpServerContext& header) const {
    // GET and HEAD give false whatever the port; a PUT with two path segments does too, even on a
    // data service port.
    return header.Method() == u"PUT" && Settings().CheckDataServicePort(header.LocalPort()) &&
           header.PathSegments().size() == 1;
}

// No body test: an upload without one is answered by the command, after its check.
void THttpFileModule::ProcessDataRequest(THttpServerContext& context) const {
    // The method is tested first; either failure returns before LoadFileRequest can touch the
    // request.
    if (!CheckRequestMethods(context, {THttpMethod::Get, THttpMethod::Head, THttpMethod::Put}) ||
        !CheckRequestSegments(context, 1))
        return;
    LoadFileRequest(&context);
}

}  // namespace molvex
