#pragma once

#include <memory>
#include <vector>

#include "foundation/HttpServerContext.h"
#include "server/HttpModule.h"
#include "server/TypeHttp.h"

namespace molvex {

class TServerSettings;

// The modules of the server's ports, and the choice of one per request by its path: the module
// whose base path is the longest that the path starts with ("/" takes whatever no other module
// takes). A path that no module takes answers 404, or 403 to a client that is not allowed.
class THttpDispatcher {
public:
    THttpDispatcher() = default;
    // With the data port's modules that the settings call for.
    explicit THttpDispatcher(const TServerSettings& settings);
    THttpDispatcher(const THttpDispatcher&) = delete;
    THttpDispatcher& operator=(const THttpDispatcher&) = delete;

    // Registers the data port's modules: "/" for JSON-RPC unless the web service shares the
    // data port (its files then take "/"), "/api/", "/file/", "/rpc/" and "/.well-known/", none
    // when the data service is off; then, with the web service on, the web port's "/".
    // The settings also decide which clients may learn that a path has no module.
    void AddDataModules(const TServerSettings& settings);
    void AddModule(std::unique_ptr<THttpModule> module);
    void ClearModules() { FModules.clear(); }
    size_t ModuleCount() const { return FModules.size(); }
    const THttpModule& Modules(size_t index) const { return *FModules[index]; }

    // The module for a path; nullptr when there is none.
    const THttpModule* FindModule(const THttpServerContext& context) const;
    // Runs a complete request. Many request threads call it at once.
    void HandleRequest(THttpServerContext& context) const;
    // Judges a request by its header before its body is read. A request that names a session that
    // exists (in the "Authorization" or "Authentication" header, or by session cookie and CSRF
    // header) may carry a body up to the server's limit; any other up to DataServiceMaxAnonymousBody
    // bytes, except that one naming a session that does not exist, for a module that refuses it
    // then whatever the body, is answered without its body. The I/O threads call it.
    THttpHeaderVerdict CheckHeader(const THttpServerContext& header) const;

private:
    const TServerSettings* FSettings = nullptr;
    std::vector<std::unique_ptr<THttpModule>> FModules;
};

}  // namespace molvex
