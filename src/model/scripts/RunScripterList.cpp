#include "model/scripts/RunScripterList.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "command/DataCommand.h"
#include "foundation/Find.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

TString RunKey(TStringView runId) { return StrUpper(StrTrim(runId)); }

// Run ids are upper-case hexadecimal already; the key makes the order ignore case all the same.
bool RunBefore(const TScriptRun* run, const TString& key) { return RunKey(run->RunId()) < key; }

}  // namespace

TString ScriptStartedText(double started) {
    TString text = DateTimeToText(started);
    // The process's text leaves the time out at midnight; the listing always shows it.
    if (text.size() == 10) text += u" 00:00:00";
    return text;
}

bool ScriptRunCheckFind(const TScriptRun& run, const TFind& find) {
    if (find.Kind() == TFindKind::fiNone) return true;
    return find.Check(run.Script()) || find.Check(run.Language()) || find.Check(run.User()) ||
           find.Check(ScriptStartedText(run.Started())) || find.Check(run.CustomId()) || find.Check(run.RunId());
}

void TRunScripterList::InsertScripter(TScriptRun& run) {
    const TString key = RunKey(run.RunId());
    if (key.empty()) return;
    std::unique_lock lock(FLock);
    try {
        const auto at = std::lower_bound(FList.begin(), FList.end(), key, RunBefore);
        if (at != FList.end() && RunKey((*at)->RunId()) == key) return;
        FNameHash.emplace(key, &run);
        FList.insert(at, &run);
        FCount.store(FList.size(), std::memory_order_release);
    } catch (const std::exception&) {
        // A run that could not be listed still runs; it is only not found by its id.
        FNameHash.erase(key);
    }
}

void TRunScripterList::DeleteScripter(TScriptRun& run) {
    const TString key = RunKey(run.RunId());
    if (key.empty()) return;
    std::unique_lock lock(FLock);
    const auto at = std::lower_bound(FList.begin(), FList.end(), key, RunBefore);
    if (at != FList.end() && *at == &run) FList.erase(at);
    const auto found = FNameHash.find(key);
    if (found != FNameHash.end() && found->second == &run) FNameHash.erase(found);
    FCount.store(FList.size(), std::memory_order_release);
}

void TRunScripterList::Stop(std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (Count() > 0) {
        {
            std::unique_lock lock(FLock);
            // A run that registered but has not begun to execute is not running yet: the next
            // sweep halts it.
            for (TScriptRun* run : FList)
                if (run->Running() && !run->Halted()) run->Halt();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (std::chrono::steady_clock::now() - start > limit) break;
    }
    std::unique_lock lock(FLock);
    FList.clear();
    FNameHash.clear();
    FCount.store(0, std::memory_order_release);
}

void TRunScripterList::StopRunningScript(TDataCommand& command) {
    std::shared_lock lock(FLock);
    command.Guarded(u"8248794C-ACAB-48DB-8341-4467F00E9BE4", [&] {
        const TString value = command.Text(u"RunID");
        const auto found = FNameHash.find(RunKey(value));
        if (found == FNameHash.end()) {
            command.Output().Error(u"Script RunID not found.");
            command.Output().Value(u"RunID", TStringView(value));
            return;
        }
        found->second->Halt();
        command.Output().Ok();
    });
}

void TRunScripterList::ShowRunningScripts(TDataCommand& command) {
    std::shared_lock lock(FLock);
    command.Guarded(u"A1EF99C1-1A52-4FF4-85BF-A9C554FCCCD1", [&] {
        TFind find;
        find.SetFind(command.Text(u"Find"));
        const int32_t maxRecords = command.Given(u"MaxRecords") ? command.Integer(u"MaxRecords") : 500000;
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        for (const TScriptRun* run : FList) {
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
