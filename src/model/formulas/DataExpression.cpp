#include "model/formulas/DataExpression.h"

#include "command/DataCommand.h"

namespace molvex {

bool TDataExpression::RunNumber(TDataCommand* command, double& value, TString& error) {
    value = 0;
    error.clear();
    if (!Run(FResult, command ? &command->Output() : nullptr, error)) return false;
    value = NumberResult(FResult);
    return true;
}

void TDataExpression::SetField(TStringView field, TStringView fieldCaption, TSelectKind kind, int32_t kindIndex) {
    FField.assign(field.data(), field.size());
    FFieldCaption.assign(fieldCaption.data(), fieldCaption.size());
    FKind = kind;
    FKindIndex = kindIndex;
}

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

}  // namespace molvex
