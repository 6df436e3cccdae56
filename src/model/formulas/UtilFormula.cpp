#include "model/formulas/UtilFormula.h"

#include "foundation/UtilString.h"
#include "model/formulas/FormulaExpression.h"

namespace molvex {

bool CheckFormulaText(TDataCommand& command, TStringView input, TString& accepted) {
    accepted.clear();
    if (StrTrimView(input).empty()) return true;
    TFormulaExpression expression(nullptr, {}, input);
    if (!expression.Check(command)) return false;
    accepted.assign(input.data(), input.size());
    return true;
}

bool CheckFormulaText(TDataCommand& command, TStringView input) {
    TString accepted;
    return CheckFormulaText(command, input, accepted);
}

bool IsValidFormulaText(TStringView input, TString& message) {
    message.clear();
    if (StrTrimView(input).empty()) return true;
    TFormulaExpression expression(nullptr, {}, input);
    return expression.Check(message);
}

}  // namespace molvex
