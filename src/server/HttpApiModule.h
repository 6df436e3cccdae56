#pragma once

#include "server/HttpModule.h"

namespace molvex {

// REST at "/api/<command>": POST with the command name as the second path segment.
class THttpApiModule : public THttpModule {
public:
    THttpApiModule(TString baseUri, const TServerSettings& settings);

    // A POST on the data port for a command that needs a session: the path names the command.
    bool NeedsSession(const THttpServerContext& header) const override;

protected:
    void ProcessDataRequest(THttpServerContext& context) const override;
};

}  // namespace molvex
