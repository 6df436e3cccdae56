#pragma once

#include "model/tables/StepCommandRunner.h"

namespace molvex {

class TDataCommand;

// Runs a calculation step's record command as an internal call in the running request's session,
// under the lock "Run Calculation" holds (ccInternalLocked), with the caller's rights.
class TInternalStepCommandRunner : public TStepCommandRunner {
public:
    explicit TInternalStepCommandRunner(TDataCommand& caller) : FCaller(caller) {}
    bool RunStepCommand(const TStringList& lines, THttpCommandStrings& output) override;

private:
    TDataCommand& FCaller;
};

}  // namespace molvex
