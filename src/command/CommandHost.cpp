/*
 * Holds the process-wide host that commands ask for sessions and settings, falling back to a
 * default one until another is set.
 */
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

bool TCommandHost::TakeScriptRun(int32_t limit) {
    // fetch_add returns the count before this run: with limit 2, counts 0 and 1 pass and 2 is
    // taken back. Without a limit the run is still counted, so ReleaseScriptRun stays balanced.
    if (FScriptRuns.fetch_add(1, std::memory_order_acq_rel) < limit || limit <= 0) return true;
    FScriptRuns.fetch_sub(1, std::memory_order_acq_rel);
    return false;
}

std::shared_mutex& CommandRightsMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

bool IsLocalhostIp(TStringView address) { return address == u"127.0.0.1" || address == u"::1"; }

}  // namespace molvex
