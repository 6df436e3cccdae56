/*
 * Evaluates an expression to a number. Checking, loading and running all end in RunNumber, which
 * reports through the command's output or, when that is null, through an error text alone. Check
 * and Load first switch the mode; Run does not. The field given to Load is kept in members, where
 * the expression's field functions find it.
 */
#include "model/formulas/DataExpression.h"

#include <algorithm>

#include "command/DataCommand.h"

namespace molvex {

bool TDataExpression::Check(THttpCommandStrings& output) {
    double value;
    TString error;
    StartCheck();
    return RunNumber(&output, value, error);
}

bool TDataExpression::Check(TString& error) {
    double value;
    StartCheck();
    return RunNumber(nullptr, value, error);
}

bool TDataExpression::Load(TDataCommand& command, TStringView field, TStringView fieldCaption, TSelectKind kind,
                           int32_t kindIndex, double& value) {
    // Set before the run, as Field and FieldCaption read these members while the expression is
    // evaluated.
    SetField(field, fieldCaption, kind, kindIndex);
    StartLoad();
    TString error;
    return RunNumber(&command.Output(), value, error);
}

bool TDataExpression::Run(TDataCommand& command, double& value) {
    TString error;
    return RunNumber(&command.Output(), value, error);
}

bool TDataExpression::Run(double& value, TString& error) { return RunNumber(nullptr, value, error); }

// A failed run leaves value at 0, not at the caller's earlier number.
bool TDataExpression::RunNumber(THttpCommandStrings* output, double& value, TString& error) {
    value = 0;
    error.clear();
    if (!TExpression::Run(FResult, output, error)) return false;
    value = NumberResult(FResult);
    return true;
}

void TDataExpression::SetField(TStringView field, TStringView fieldCaption, TSelectKind kind, int32_t kindIndex) {
    FField.assign(field.data(), field.size());
    FFieldCaption.assign(fieldCaption.data(), fieldCaption.size());
    FKind = kind;
    FKindIndex = kindIndex;
}

// The functions capture this object, not the text, so one registration serves each later field;
// the object must outlive their use.
void TDataExpression::AddFieldFunctions(TExpressionScope& scope) {
    scope.AddFunction(u"Field", [this](std::span<const TExpressionValue>, TExpressionValue& r, TString&) {
        r.SetText(FField);
        return true;
    });
    scope.AddFunction(u"FieldCaption", [this](std::span<const TExpressionValue>, TExpressionValue& r, TString&) {
        r.SetText(FFieldCaption);
        return true;
    });
}

TDataExpression::TBinding& TDataExpression::CurrentBinding() {
    // Sized on the first data function's call, when the text is compiled.
    if (FBindings.size() < CallCount()) FBindings.resize(CallCount());
    return FBindings[static_cast<size_t>(CallNumber())];
}

// Given both ends, std::equal also compares the lengths, so lists of different size are unequal;
// order counts too.
bool TDataExpression::SameNames(const std::vector<TString>& bound, std::span<const TString> names) {
    return std::equal(bound.begin(), bound.end(), names.begin(), names.end());
}

}  // namespace molvex
