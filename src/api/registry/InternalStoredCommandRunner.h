#pragma once

#include <memory>
#include <unordered_map>

#include "command/DataCommand.h"
#include "model/commands/StoredCommandRunner.h"

namespace molvex {

// What one run of a thread shares with the runs nested in it.
struct TStoredCommandRun;

// Runs the calls of a stored command as calls of the running request (ccRunCommandLocked): each
// is checked, run and logged as a request of its own, with the rights of the caller's session,
// under the write lock that "Run Command" or "Run Command Group" holds. Replays nest no deeper
// than other internal calls, and a call never reaches a database whose lock the replay does not
// hold: its session is the caller's.
// One runner serves one request: the command objects it makes are renewed for each later call of
// the same command, so a replay of many calls makes each of its commands once.
//
// A run is bounded in work as well as in depth: the first runner of a thread opens the run, the
// runners of the "Run Command" and "Run Command Group" calls nested in it join it, and together
// they make at most the server's DataServiceMaxInternalCommands calls. A call past that, or one
// asked for once a stop of the database has been asked for, is refused and ends the whole run.
class TInternalStoredCommandRunner : public TStoredCommandRunner {
public:
    explicit TInternalStoredCommandRunner(TDataCommand& caller);
    ~TInternalStoredCommandRunner() override;
    TInternalStoredCommandRunner(const TInternalStoredCommandRunner&) = delete;
    TInternalStoredCommandRunner& operator=(const TInternalStoredCommandRunner&) = delete;

    bool RunStoredCall(const TStringList& lines, THttpCommandStrings& output) override;
    bool RunEnded() const override;

private:
    // The command object of a call's first line as written; nullptr for a line that names no
    // declared command, whose answer is made afresh each time.
    TDataCommand* CommandOf(THttpServerContext* context, const TString& name);
    // False, with the refusal in output, when the run may make no further call.
    bool CountCall(THttpCommandStrings& output);

    TDataCommand& FCaller;

    // Held by the runner that opened the run; the runners nested in it share its run.
    std::unique_ptr<TStoredCommandRun> FOwnRun;
    TStoredCommandRun& FRun;
    std::unordered_map<TString, std::unique_ptr<TDataCommand>> FCommands;
    THttpCommandStrings FInput;
};

}  // namespace molvex
