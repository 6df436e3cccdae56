/*
 * Counts a command's input lines and answers against the run's budget; a refused charge never
 * enters the command's own totals, so the destructor gives back just what is held.
 */
#include "api/scripts/ScriptCommand.h"

#include "script/ScriptEngine.h"

namespace molvex {

namespace {

// Ten characters count as sizeof(TString) plus 20 bytes.
size_t LineBytes(const TString& line) { return sizeof(TString) + line.size() * sizeof(char16_t); }

}  // namespace

TScriptCommand::TScriptCommand(std::shared_ptr<TScriptBudget> budget)
    : TInternalCommand(THttpCommandCategory::ccInternal), FBudget(std::move(budget)) {}

TScriptCommand::~TScriptCommand() {
    if (FBudget) FBudget->Release(FAnswerBytes + FInputBytes);
}

void TScriptCommand::ChargeInput(size_t bytes) {
    if (FBudget && !FBudget->Charge(bytes)) throw TScriptLimit{TScriptStop::stMemory};
    FInputBytes += bytes;
}

void TScriptCommand::InputAdded(const TString& line) { ChargeInput(LineBytes(line)); }

void TScriptCommand::InputChanged() {
    if (FBudget) FBudget->Release(FInputBytes);
    // Zeroed before the new charge: should that throw, the destructor would otherwise release
    // these bytes a second time.
    FInputBytes = 0;
    size_t bytes = 0;
    for (const TString& line : Input().Lines()) bytes += LineBytes(line);
    ChargeInput(bytes);
}

bool TScriptCommand::ReserveAnswer(size_t bytes) {
    if (FBudget && !FBudget->Charge(bytes)) {
        FRefused = true;
        return false;
    }
    FAnswerBytes += bytes;
    return true;
}

void TScriptCommand::ReleaseAnswer() {
    if (FBudget) FBudget->Release(FAnswerBytes);
    FAnswerBytes = 0;
}

}  // namespace molvex
