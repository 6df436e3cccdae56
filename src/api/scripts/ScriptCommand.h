#pragma once

#include <cstddef>
#include <memory>

#include "api/registry/InternalCommand.h"

namespace molvex {

class TScriptBudget;

// One of Command1 to Command20 of a run: an internal command whose input lines and answers count
// against the run's memory budget. An answer that would pass it is refused before its records
// are made, and the run then ends with "Memory limit exceeded.".
class TScriptCommand : public TInternalCommand {
public:
    explicit TScriptCommand(std::shared_ptr<TScriptBudget> budget);
    ~TScriptCommand() override;

    // After a line was added to the input: counts it; throws TScriptLimit when it does not fit.
    void InputAdded(const TString& line);
    // After the input was replaced or cleared: counts it anew; throws TScriptLimit when it does
    // not fit.
    void InputChanged();
    // An answer was refused since the command was made: the run must end.
    bool Refused() const { return FRefused; }
    // The bytes its input lines are counted with.
    size_t InputBytes() const { return FInputBytes; }

protected:
    bool ReserveAnswer(size_t bytes) override;
    void ReleaseAnswer() override;

private:
    void ChargeInput(size_t bytes);

    std::shared_ptr<TScriptBudget> FBudget;
    size_t FAnswerBytes = 0;
    size_t FInputBytes = 0;
    bool FRefused = false;
};

}  // namespace molvex
