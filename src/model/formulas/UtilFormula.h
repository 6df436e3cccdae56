#pragma once

#include "foundation/TypeString.h"

namespace molvex {

class THttpCommandStrings;

// A formula input as a formula sum stores it: blank is valid and accepted as empty; otherwise it
// must pass the check phase, whose failure is written to the output. accepted is the input as
// given.
bool CheckFormulaText(THttpCommandStrings& output, TStringView input, TString& accepted);
// Every input in order, up to the first that fails its check.
bool CheckFormulaTexts(const TStringList& inputs, THttpCommandStrings& output);
// The same check with the message returned, empty when valid.
bool IsValidFormulaText(TStringView input, TString& message);

}  // namespace molvex
