/*
 * Holds the command host of the process under a mutex, falling back to one shared default host
 * when none is set or null is passed.
 */
#include "foundation/CommandHost.h"

#include <mutex>

#include "foundation/HttpServerContext.h"

namespace molvex {

namespace {

std::mutex gHostMutex;
std::shared_ptr<TCommandHost> gHost;

std::shared_ptr<TCommandHost> DefaultHost() {
    static std::shared_ptr<TCommandHost> host = std::make_shared<TCommandHost>();
    return host;
}

}  // namespace

TCommandHost& CommandHost() {
    std::lock_guard<std::mutex> guard(gHostMutex);
    if (!gHost) gHost = DefaultHost();
    return *gHost;
}

void SetCommandHost(std::shared_ptr<TCommandHost> host) {
    std::lock_guard<std::mutex> guard(gHostMutex);
    gHost = host ? std::move(host) : DefaultHost();
}

bool IsLocalhostIp(TStringView address) { return address == u"127.0.0.1" || address == u"::1"; }

}  // namespace molvex
