/*
 * Hands a JSON-RPC request to the loader once its method, path and content have passed the checks;
 * the constructor adds the module's middlewares.
 */
#include "server/HttpDefaultModule.h"

#include <utility>

#include "api/registry/UtilApiRequest.h"
#include "server/ServerSettings.h"
#include "server/UtilHttp.h"

namespace molvex {

THttpDefaultModule::THttpDefaultModule(TString baseUri, const TServerSettings& settings)
    : THttpModule(std::move(baseUri), settings) {
    AddModuleMiddlewares(*this, settings, true, true, kCorsDataPortMethods, kCorsWebPortMethods, true);
}

void THttpDefaultModule::ProcessDataRequest(THttpServerContext& context) const {
    // The checks run in this order and stop at the first that fails, so nothing is loaded then.
    if (!CheckRequestMethods(context, {THttpMethod::Post}) || !CheckRequestSegments(context, 0) ||
        !CheckRequestContent(context))
        return;
    LoadDataRequest(&context, THttpCommandEndpoint::ceRpc, static_cast<size_t>(Settings().MaxRequestLines()));
}

}  // namespace molvex
