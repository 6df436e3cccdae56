/*
 * Serves API commands whose name is the second path segment: NeedsSession judges a request by its
 * header alone, while ProcessDataRequest checks method and path and passes the request on to be
 * loaded.
 */
#include "server/HttpApiModule.h"

#include <utility>

#include "api/registry/UtilApiRequest.h"
#include "server/ServerSettings.h"
#include "server/UtilHttp.h"

namespace molvex {

THttpApiModule::THttpApiModule(TString baseUri, const TServerSettings& settings)
    : THttpModule(std::move(baseUri), settings) {
    AddModuleMiddlewares(*this, settings, true, true, kCorsDataPortMethods, kCorsWebPortMethods, true);
}

bool THttpApiModule::NeedsSession(const THttpServerContext& header) const {
    // Any other method or port gives false before the path is split.
    if (header.Method() != u"POST" || !Settings().CheckDataServicePort(header.LocalPort())) return false;
    const TStringList segments = header.PathSegments();
    // For "/api/Name" the segments are "api" and "Name", so index 1 is the command; the size test
    // comes first and guards that access.
    return segments.size() == 2 && RequestCommandNeedsSession(segments[1]);
}

// No body test: a command without parameters may come with an empty body.
void THttpApiModule::ProcessDataRequest(THttpServerContext& context) const {
    if (!CheckRequestMethods(context, {THttpMethod::Post}) || !CheckRequestSegments(context, 2)) return;
    LoadDataRequest(&context, THttpCommandEndpoint::ceApi, static_cast<size_t>(Settings().MaxRequestLines()));
}

}  // namespace molvex
