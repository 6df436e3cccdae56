#pragma once

#include "server/HttpModule.h"

namespace molvex {

// JSON-RPC at "/" of the data port: POST with a body and no path segment.
class THttpDefaultModule : public THttpModule {
public:
    THttpDefaultModule(TString baseUri, const TServerSettings& settings);

protected:
    void ProcessDataRequest(THttpServerContext& context) const override;
};

}  // namespace molvex
