#pragma once

#include <atomic>
#include <cstdint>

namespace molvex {

class TCommandDatabase;
class THttpCommandStrings;

// The stop of a long write under a database's write lock. The write polls it as it goes; once a
// stop of the lock has been asked for (an unload, a reload, the server's stop), the write gives up
// where it is, so the stop does not wait for it to run its course. What it leaves is no state any
// request asked for: the database is marked so that it is never saved (TCommandDatabase::
// WriteStopped), and the command answers "Database stopped.".
class TWriteStop {
public:
    explicit TWriteStop(TCommandDatabase& database);
    TWriteStop(const TWriteStop&) = delete;
    TWriteStop& operator=(const TWriteStop&) = delete;

    // Whether the write must end now. Looks at the lock every so many calls, so a loop polls it
    // once per record.
    bool Poll() {
        if (++FCalls < kCalls) return FStopped;
        FCalls = 0;
        return Check();
    }
    // The same for the work before a write's first change, which a stop ends as well: nothing is
    // written yet, so the database is not marked.
    bool PollUnwritten() {
        if (++FCalls < kCalls) return false;
        FCalls = 0;
        return FRequested.load(std::memory_order_acquire);
    }
    // Looks at the lock now.
    bool Check();
    bool Stopped() const { return FStopped; }

    // The answer of a write that gave up.
    static void Answer(THttpCommandStrings& output);

private:
    static constexpr uint32_t kCalls = 256;

    TCommandDatabase& FDatabase;
    const std::atomic<bool>& FRequested;
    uint32_t FCalls = 0;
    bool FStopped = false;
};

}  // namespace molvex
