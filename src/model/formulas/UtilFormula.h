#pragma once

#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;

// A formula input as a formula sum stores it: blank is valid and accepted as empty; otherwise it
// must pass the check phase, whose failure is reported to the command. accepted is the input as
// given.
bool CheckFormulaText(TDataCommand& command, TStringView input, TString& accepted);
bool CheckFormulaText(TDataCommand& command, TStringView input);
// The same check with the message returned, empty when valid.
bool IsValidFormulaText(TStringView input, TString& message);

}  // namespace molvex
