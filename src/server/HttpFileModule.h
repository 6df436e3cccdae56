#pragma once

#include "server/HttpModule.h"

namespace molvex {

// The file area of the session's database at "/file/?File=<name>": GET and HEAD download, PUT
// uploads; one path segment.
class THttpFileModule : public THttpModule {
public:
    THttpFileModule(TString baseUri, const TServerSettings& settings);

    // An upload on the data port: a PUT that names no live session is refused whatever its body.
    bool NeedsSession(const THttpServerContext& header) const override;

protected:
    void ProcessDataRequest(THttpServerContext& context) const override;
};

}  // namespace molvex
