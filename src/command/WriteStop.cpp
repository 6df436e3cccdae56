#include "command/WriteStop.h"

#include "command/CommandHost.h"
#include "foundation/HttpCommandStrings.h"

namespace molvex {

TWriteStop::TWriteStop(TCommandDatabase& database)
    : FDatabase(database), FRequested(database.CommandLock().StopRequestedFlag()) {}

bool TWriteStop::Check() {
    if (!FStopped && FRequested.load(std::memory_order_acquire)) {
        FStopped = true;
        FDatabase.SetWriteStopped();
    }
    return FStopped;
}

void TWriteStop::Answer(THttpCommandStrings& output) { output.Error(u"Database stopped."); }

}  // namespace molvex
