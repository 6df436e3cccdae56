/*
 * Registers running scripts in shards picked by the hash of the normalised run id, and counts
 * started runs per user and in all under a separate mutex. InsertScripter and DeleteScripter touch
 * only the shards and FCount, StartRun and EndRun only the user and total counts, so neither pair
 * stands in for the other. Stopping one run, stopping all and the listing work on the shards.
 */
#include "model/scripts/RunScripterList.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "command/DataCommand.h"
#include "foundation/Find.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

// Run ids and user names both pass through here before a lookup, so " ab1 " and "AB1" meet in one
// entry. A key built any other way could land in another shard and miss.
TString RunKey(TStringView runId) { return StrUpper(StrTrim(runId)); }

}  // namespace

TString ScriptStartedText(double started) {
    // Ten characters are the date alone: 2024-05-01 becomes 2024-05-01 00:00:00, while a longer
    // text is returned as it is.
    TString text = DateTimeToText(started);
    // The process's text leaves the time out at midnight; the listing always shows it.
    if (text.size() == 10) text += u" 00:00:00";
    return text;
}

bool ScriptRunCheckFind(const TScriptRun& run, const TFind& find) {
    if (find.Kind() == TFindKind::fiNone) return true;
    // The start is matched in the form the listing shows, so a pattern copied from a listed row
    // finds it.
    return find.Check(run.Script()) || find.Check(run.Language()) || find.Check(run.User()) ||
           find.Check(ScriptStartedText(run.Started())) || find.Check(run.CustomId()) || find.Check(run.RunId());
}

TRunScripterList::TShard& TRunScripterList::ShardOf(const TString& key) {
    return FShards[std::hash<TString>()(key) % kShards];
}

void TRunScripterList::InsertScripter(TScriptRun& run) {
    const TString key = RunKey(run.RunId());
    if (key.empty()) return;
    TShard& shard = ShardOf(key);
    std::unique_lock lock(shard.Lock);
    try {
        // emplace leaves an entry with the same key alone, and FCount grows only when one was
        // added, so a duplicate id is neither listed nor counted.
        if (shard.Runs.emplace(key, &run).second) FCount.fetch_add(1, std::memory_order_acq_rel);
    } catch (const std::exception&) {
        // A run that could not be listed still runs; it is only not found by its id.
    }
}

void TRunScripterList::DeleteScripter(TScriptRun& run) {
    const TString key = RunKey(run.RunId());
    if (key.empty()) return;
    TShard& shard = ShardOf(key);
    std::unique_lock lock(shard.Lock);
    const auto found = shard.Runs.find(key);
    // The pointer is compared as well as the key: a run refused as a duplicate shares its id with
    // the listed run and must not remove that run's entry.
    if (found == shard.Runs.end() || found->second != &run) return;
    shard.Runs.erase(found);
    FCount.fetch_sub(1, std::memory_order_acq_rel);
}

bool TRunScripterList::StartRun(const TString& user, int32_t maxPerUser, int32_t maxPerDatabase,
                                THttpCommandStrings& output) {
    const TString key = RunKey(user);
    // One lock spans the check and both increments, so two requests cannot both take the last free
    // place.
    std::lock_guard lock(FRunsMutex);
    const auto found = FUserRuns.find(key);
    // Looked up with find rather than by index, so a refused user without runs leaves no entry
    // behind.
    const int32_t userRuns = found == FUserRuns.end() ? 0 : found->second;
    int32_t limit = 0;
    // The user's limit is tested first: with maxPerUser 3 and three runs started the answer is
    // Limit=3, even if the database is full too.
    if (maxPerUser > 0 && userRuns >= maxPerUser)
        limit = maxPerUser;
    else if (maxPerDatabase > 0 && FRuns >= maxPerDatabase)
        limit = maxPerDatabase;
    if (limit > 0) {
        output.Error(u"Too many running scripts.");
        output.Value(u"Limit", limit);
        return false;
    }
    ++FUserRuns[key];
    ++FRuns;
    return true;
}

void TRunScripterList::EndRun(const TString& user) {
    std::lock_guard lock(FRunsMutex);
    const auto found = FUserRuns.find(RunKey(user));
    if (found == FUserRuns.end()) return;
    // The entry goes with the user's last run, so the map holds only users with started runs.
    // FRuns falls only when an entry was found, which keeps it equal to the sum of the entries.
    if (--found->second <= 0) FUserRuns.erase(found);
    --FRuns;
}

void TRunScripterList::Stop(std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (Count() > 0) {
        for (TShard& shard : FShards) {
            // Held for one shard at a time and released before the sleep, so that halted runs can
            // take it to unregister and bring Count() down.
            std::unique_lock lock(shard.Lock);
            // A run that registered but has not begun to execute is not running yet: the next
            // sweep halts it.
            for (const auto& [key, run] : shard.Runs)
                if (run->Running() && !run->Halted()) run->Halt();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Tested after the sweep, so even a limit of zero halts the running runs once.
        if (std::chrono::steady_clock::now() - start > limit) break;
    }
    for (TShard& shard : FShards) {
        std::unique_lock lock(shard.Lock);
        // A run that unregisters after this finds no entry and returns without lowering FCount.
        shard.Runs.clear();
    }
    FCount.store(0, std::memory_order_release);
}

void TRunScripterList::StopRunningScript(TDataCommand& command) {
    command.Guarded(u"8248794C-ACAB-48DB-8341-4467F00E9BE4", [&] {
        const TString value = command.Text(u"RunID");
        const TString key = RunKey(value);
        TShard& shard = ShardOf(key);
        std::shared_lock lock(shard.Lock);
        // An empty id is never registered, so it ends in the "not found" answer like an unknown
        // one.
        const auto found = shard.Runs.find(key);
        if (found == shard.Runs.end()) {
            command.Output().Error(u"Script RunID not found.");
            command.Output().Value(u"RunID", TStringView(value));
            return;
        }
        found->second->Halt();
        command.Output().Ok();
    });
}

void TRunScripterList::ShowRunningScripts(TDataCommand& command) {
    // Every shard's lock, in their order, for the whole listing: the runs listed stay registered.
    std::array<std::shared_lock<std::shared_mutex>, kShards> locks;
    // The other methods hold one shard's lock at a time; this is the one place that waits for a
    // shard while holding others.
    for (size_t i = 0; i < kShards; ++i) locks[i] = std::shared_lock(FShards[i].Lock);
    command.Guarded(u"A1EF99C1-1A52-4FF4-85BF-A9C554FCCCD1", [&] {
        // In run-id order, ignoring case.
        std::vector<std::pair<const TString*, const TScriptRun*>> runs;
        // The pairs point at keys inside the maps, which stay put because no entry can be added or
        // erased while the locks are held.
        for (const TShard& shard : FShards)
            for (const auto& [key, run] : shard.Runs) runs.emplace_back(&key, run);
        std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
        TFind find;
        find.SetFind(command.Text(u"Find"));
        const int32_t maxRecords = command.Given(u"MaxRecords") ? command.Integer(u"MaxRecords") : 500000;
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        for (const auto& [key, run] : runs) {
            // Only matches count towards the limit, and zero or less means none. With MaxRecords 2
            // and matches at the second and fourth run, the loop ends before the fifth.
            if (maxRecords > 0 && records >= maxRecords) break;
            if (!ScriptRunCheckFind(*run, find)) continue;
            command.WriteString(run->Script());
            command.WriteString(run->Language());
            command.WriteString(run->User());
            command.WriteString(ScriptStartedText(run->Started()));
            command.WriteString(run->CustomId());
            command.WriteString(run->RunId());
            ++records;
        }
        command.EndRecords(records);
    });
}

}  // namespace molvex
