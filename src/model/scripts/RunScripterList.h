#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "foundation/TypeString.h"
#include "model/scripts/ScriptRunner.h"

namespace molvex {

class TDataCommand;
class TFind;
class THttpCommandStrings;

// The runs of one database's scripts while they execute: listed, found by run id and halted, and
// all halted at the server's stop. It refers to the runs and never owns them: a run registers as
// it starts and unregisters before it is freed, both under the exclusive lock of its run id's
// shard, and whatever touches a run here holds that lock at least shared, so no run is freed
// under it. Every run takes its shard's lock twice for a moment; with one lock for all, the runs
// of many clients queued for it. The listing holds every shard's lock at once.
class TRunScripterList {
public:
    TRunScripterList() = default;
    TRunScripterList(const TRunScripterList&) = delete;
    TRunScripterList& operator=(const TRunScripterList&) = delete;

    // Read without the lock: a snapshot for the stop's wait.
    size_t Count() const { return FCount.load(std::memory_order_acquire); }

    // Nothing for an empty run id or a run id registered already.
    void InsertScripter(TScriptRun& run);
    void DeleteScripter(TScriptRun& run);

    // A run of a request of its own (not one inside another run) holds that request's thread
    // while it runs, so a user and the database may have only so many: false with "Too many
    // running scripts." and Limit=<n> when the user has maxPerUser of them running, or the
    // database maxPerDatabase (0: no limit). Each started run ends with EndRun.
    bool StartRun(const TString& user, int32_t maxPerUser, int32_t maxPerDatabase, THttpCommandStrings& output);
    void EndRun(const TString& user);

    // The server's stop: halts every running run, sweep after sweep every 10 ms, until none is
    // registered or the limit has gone by; then forgets the runs, which stay their callers'.
    void Stop(std::chrono::milliseconds limit = std::chrono::seconds(600));

    // RUNID, trimmed and ignoring case: the run is asked to halt and the answer is "OK" at once;
    // otherwise "Script RunID not found." with RunID=<value>.
    void StopRunningScript(TDataCommand& command);
    // FIND and MAXRECORDS; the runs in run-id order.
    void ShowRunningScripts(TDataCommand& command);

private:
    static constexpr size_t kShards = 16;
    struct alignas(64) TShard {
        std::shared_mutex Lock;
        // Run id trimmed and upper-cased to run.
        std::unordered_map<TString, TScriptRun*> Runs;
    };
    TShard& ShardOf(const TString& key);

    std::array<TShard, kShards> FShards;
    std::atomic<size_t> FCount{0};
    std::mutex FRunsMutex;
    // The started runs, by user (trimmed and upper-cased) and in all.
    std::unordered_map<TString, int32_t> FUserRuns;
    int32_t FRuns = 0;
};

// The start of a run as Show Running Scripts shows it: "YYYY-MM-DD HH:NN:SS".
TString ScriptStartedText(double started);
// FIND over the run's script, language, user, start text, custom id and run id; true without a
// pattern.
bool ScriptRunCheckFind(const TScriptRun& run, const TFind& find);

}  // namespace molvex
