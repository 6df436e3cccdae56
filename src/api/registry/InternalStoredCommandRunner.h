#pragma once

#include "model/commands/StoredCommandRunner.h"

namespace molvex {

// Runs the calls of a stored command as calls of the running request (ccRunCommandLocked): each
// is checked, run and logged as a request of its own, with the rights of its session, under the
// write lock that "Run Command" or "Run Command Group" holds. Replays nest no deeper than other
// internal calls, and a call never reaches a database whose lock the replay does not hold.
class TInternalStoredCommandRunner : public TStoredCommandRunner {
public:
    bool RunStoredCall(TDataCommand& caller, const TStringList& lines, THttpCommandStrings& output) override;
};

}  // namespace molvex
