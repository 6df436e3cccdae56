/*
 * Runs formula inputs through the shared data expression checks, with TFormulaExpression as the
 * expression type.
 */
#include "model/formulas/UtilFormula.h"

#include "model/formulas/FormulaExpression.h"

namespace molvex {

bool CheckFormulaText(THttpCommandStrings& output, TStringView input, TString& accepted) {
    TString message;
    return CheckDataExpressionText<TFormulaExpression>(input, &output, message, accepted);
}

bool CheckFormulaTexts(const TStringList& inputs, THttpCommandStrings& output) {
    return CheckDataExpressionTexts<TFormulaExpression>(inputs, output);
}

bool IsValidFormulaText(TStringView input, TString& message) {
    TString accepted;
    // Without an output the failure goes to message; accepted only satisfies the call and is
    // dropped.
    return CheckDataExpressionText<TFormulaExpression>(input, nullptr, message, accepted);
}

}  // namespace molvex
