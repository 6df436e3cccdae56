#pragma once

#include <span>

#include "model/formulas/ExpressionProgram.h"
#include "model/formulas/TypeExpression.h"

namespace molvex {

// Applies an operator to its evaluated operands; false with the message.
bool ApplyExpressionOperator(TExpressionOperator op, std::span<const TExpressionValue> args, TExpressionValue& result,
                             TString& error);

// A value as operator messages write it.
TString ExpressionValueText(const TExpressionValue& value);

// The functions every formula and KPI scope registers: If, NullDiv, Percent, PercentDeviation, Pos.
void RegisterNumericExpressionFunctions(TExpressionScope& scope);
// The functions a tree builder's scope registers: If, Pos and the text tests.
void RegisterBuilderExpressionFunctions(TExpressionScope& scope);

}  // namespace molvex
