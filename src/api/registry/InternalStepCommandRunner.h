#pragma once

#include "model/tables/StepCommandRunner.h"

namespace molvex {

// Runs a calculation step's record command as an internal call in the running request's session,
// under the lock "Run Calculation" holds (ccInternalLocked), with the caller's rights.
class TInternalStepCommandRunner : public TStepCommandRunner {
public:
    bool RunStepCommand(TDataCommand& caller, const TStringList& lines, THttpCommandStrings& output) override;
};

}  // namespace molvex
