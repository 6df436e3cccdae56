#include "command/CommandHost.h"

#include "foundation/HttpServerContext.h"
#include "foundation/ProcessObject.h"

namespace molvex {

namespace {

TProcessObject<TCommandHost>& Slot() {
    static TProcessObject<TCommandHost> slot;
    return slot;
}

TCommandHost& DefaultHost() {
    static TCommandHost host;
    return host;
}

}  // namespace

TCommandHost& CommandHost() {
    TCommandHost* host = Slot().Get();
    return host ? *host : DefaultHost();
}

void SetCommandHost(std::shared_ptr<TCommandHost> host) { Slot().Set(std::move(host)); }

std::shared_mutex& CommandRightsMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

bool IsLocalhostIp(TStringView address) { return address == u"127.0.0.1" || address == u"::1"; }

}  // namespace molvex
