/*
 * Lets a data-port request reach the RPC commands only after its method, path and content have
 * passed, checked in that order; the first check that fails ends the handling.
 */
#include "server/HttpRpcModule.h"

#include <utility>

#include "api/registry/UtilApiRequest.h"
#include "server/ServerSettings.h"
#include "server/UtilHttp.h"

namespace molvex {

THttpRpcModule::THttpRpcModule(TString baseUri, const TServerSettings& settings)
    : THttpModule(std::move(baseUri), settings) {
    // The base class is already constructed here, so its middleware list can be filled.
    AddModuleMiddlewares(*this, settings, true, true, kCorsDataPortMethods, kCorsWebPortMethods, true);
}

void THttpRpcModule::ProcessDataRequest(THttpServerContext& context) const {
    if (!CheckRequestMethods(context, {THttpMethod::Post}) || !CheckRequestSegments(context, 1) ||
        !CheckRequestContent(context))
        return;
    LoadDataRequest(&context, THttpCommandEndpoint::ceRpc, static_cast<size_t>(Settings().MaxRequestLines()));
}

}  // namespace molvex
