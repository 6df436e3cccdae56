#pragma once

#include <cstdint>
#include <string_view>

#include "server/HttpModule.h"

namespace molvex {

// The static files of WebServiceDirectory at "/" of the web port, with the Basic authentication of
// the databases' web directories. The data port's modules answer a request that reaches them on
// the web port in the same way (ServeWebRequest).
class THttpWebModule : public THttpModule {
public:
    THttpWebModule(TString baseUri, const TServerSettings& settings);
    void ProcessRequest(THttpServerContext& context) const override;

protected:
    // The web module has no data branch.
    void ProcessDataRequest(THttpServerContext& context) const override;
};

// A request on the web port: GET or HEAD (405 otherwise), the path normalised (404 when it cannot
// be), the web authentication, then the file (404 when missing) and the web log entry.
void ServeWebRequest(THttpServerContext& context, const TServerSettings& settings);
// The web log entry of a served request, when the log takes the web kind: the lines ContentType
// and ContentLength.
void LogWebRequest(THttpServerContext& context, std::string_view contentType, uint64_t contentLength);

}  // namespace molvex
