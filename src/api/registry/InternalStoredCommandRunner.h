#pragma once

#include <memory>
#include <unordered_map>

#include "command/DataCommand.h"
#include "model/commands/StoredCommandRunner.h"

namespace molvex {

// Runs the calls of a stored command as calls of the running request (ccRunCommandLocked): each
// is checked, run and logged as a request of its own, with the rights of the caller's session,
// under the write lock that "Run Command" or "Run Command Group" holds. Replays nest no deeper
// than other internal calls, and a call never reaches a database whose lock the replay does not
// hold: its session is the caller's.
// One runner serves one request: the command objects it makes are renewed for each later call of
// the same command, so a replay of many calls makes each of its commands once.
class TInternalStoredCommandRunner : public TStoredCommandRunner {
public:
    bool RunStoredCall(TDataCommand& caller, const TStringList& lines, THttpCommandStrings& output) override;

private:
    // The command object of a call's first line as written; nullptr for a line that names no
    // declared command, whose answer is made afresh each time.
    TDataCommand* CommandOf(THttpServerContext* context, const TString& name);

    std::unordered_map<TString, std::unique_ptr<TDataCommand>> FCommands;
    THttpCommandStrings FInput;
};

}  // namespace molvex
