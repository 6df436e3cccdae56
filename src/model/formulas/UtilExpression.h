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

// Fails with "Expected %d arguments, but received %d" unless exactly expected arguments came.
bool CheckExpressionArgumentCount(std::span<const TExpressionValue> args, size_t expected, TString& error);
// How the data functions read an argument: its text form (nil as the empty text), trimmed; the
// buffer of text is reused.
void ExpressionArgumentText(const TExpressionValue& value, TString& text);

// The functions every formula and KPI scope registers: If, NullDiv, Percent, PercentDeviation, Pos.
void RegisterNumericExpressionFunctions(TExpressionScope& scope);
// The functions a tree builder's scope registers: If, Pos and the text tests.
void RegisterBuilderExpressionFunctions(TExpressionScope& scope);

}  // namespace molvex
