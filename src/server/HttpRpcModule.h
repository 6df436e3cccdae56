#pragma once

#include "server/HttpModule.h"

namespace molvex {

// JSON-RPC at "/rpc/": POST with a body and the one path segment "rpc".
class THttpRpcModule : public THttpModule {
public:
    THttpRpcModule(TString baseUri, const TServerSettings& settings);

protected:
    void ProcessDataRequest(THttpServerContext& context) const override;
};

}  // namespace molvex
