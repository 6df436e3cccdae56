#pragma once

#include "server/HttpModule.h"

namespace molvex {

// The API description at "/.well-known/" of the data port: GET or HEAD of "OpenApi.Json" (any case).
// It needs no session, so there is no cookie middleware.
class THttpWellKnownModule : public THttpModule {
public:
    THttpWellKnownModule(TString baseUri, const TServerSettings& settings);

protected:
    void ProcessDataRequest(THttpServerContext& context) const override;
};

// Answers a request for a well-known document: the OpenAPI document, or 404 for any other name.
void LoadWellKnownRequest(THttpServerContext& context);
// The log entry of a served document, when the log is on.
void LogWellKnownRequest(THttpServerContext& context, const TString& documentName);

}  // namespace molvex
