#pragma once

#include <memory>
#include <vector>

#include "foundation/HttpServerContext.h"
#include "foundation/TypeString.h"
#include "server/HttpServerMiddleware.h"

namespace molvex {

class TServerSettings;

// An endpoint of the server under one base path, with the middlewares that run in front of it.
// Every module decides in the same order: client address, then the port the request came in on
// (data port first, so a port shared by both services counts as the data port), then its own
// guards. Modules hold no per-request state and serve many request threads at once.
class THttpModule {
public:
    // baseUri is a path such as "/api/" or "/".
    THttpModule(TString baseUri, const TServerSettings& settings);
    virtual ~THttpModule() = default;
    THttpModule(const THttpModule&) = delete;
    THttpModule& operator=(const THttpModule&) = delete;

    const TString& BaseUri() const { return FBaseUri; }
    // The first segment of the base path; empty for "/".
    const TString& BaseSegment() const { return FBaseSegment; }
    const TServerSettings& Settings() const { return FSettings; }
    size_t MiddlewareCount() const { return FMiddlewares.size(); }
    const THttpServerMiddleware& Middlewares(size_t index) const { return *FMiddlewares[index]; }

    // The first middleware added runs first.
    void AddMiddleware(std::unique_ptr<THttpServerMiddleware> middleware);
    // The middlewares, then ProcessRequest unless one of them ended the request.
    void HandleRequest(THttpServerContext& context) const;
    virtual void ProcessRequest(THttpServerContext& context) const;
    // Judged from the header alone: whether the request is refused unless it names a session that
    // exists, whatever its body, so that one naming another is answered before its body is read.
    virtual bool NeedsSession(const THttpServerContext& /*header*/) const { return false; }

protected:
    // The module's own guards and front, for a request on the data port.
    virtual void ProcessDataRequest(THttpServerContext& context) const = 0;
    // A request on the web port, the same in every module.
    void ProcessWebRequest(THttpServerContext& context) const;

private:
    void RunChain(THttpServerContext& context, size_t index) const;

    TString FBaseUri;
    TString FBaseSegment;
    const TServerSettings& FSettings;
    std::vector<std::unique_ptr<THttpServerMiddleware>> FMiddlewares;
};

}  // namespace molvex
