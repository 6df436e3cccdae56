#include "model/trees/TreeKpiExpression.h"

namespace molvex {

TTreeKpiExpression::TTreeKpiExpression(TTreeKpiHost* storage, TStringView name, TStringView input)
    : TDataExpression(name, input, u"Invalid kpi.", u"Kpi"), FStorage(storage) {}

bool TTreeKpiExpression::Check(TDataCommand& command) {
    double value;
    TString error;
    FState = TTreeKpiExpressionState::feCheck;
    return RunNumber(&command, value, error);
}

bool TTreeKpiExpression::Check(TString& error) {
    double value;
    FState = TTreeKpiExpressionState::feCheck;
    return RunNumber(nullptr, value, error);
}

bool TTreeKpiExpression::Load(TDataCommand& command, TStringView field, TStringView fieldCaption, TSelectKind kind,
                              int32_t kindIndex, double& value) {
    SetField(field, fieldCaption, kind, kindIndex);
    FState = TTreeKpiExpressionState::feLoad;
    TString error;
    return RunNumber(&command, value, error);
}

bool TTreeKpiExpression::Run(TDataCommand& command, double& value) {
    TString error;
    return RunNumber(&command, value, error);
}

bool TTreeKpiExpression::Run(double& value, TString& error) { return RunNumber(nullptr, value, error); }

void TTreeKpiExpression::FillScope(TExpressionScope& scope) {
    RegisterNumericExpressionFunctions(scope);
    AddFieldFunctions(scope);
    scope.AddFunction(u"Item", LoadNamesFunction(FStorage, &TTreeKpiHost::LoadKpiItems));
    scope.AddFunction(u"ItemRange", LoadRangeFunction(FStorage, &TTreeKpiHost::LoadKpiItemRange));
    scope.AddFunction(u"Sum", LoadNamesFunction(FStorage, &TTreeKpiHost::LoadKpiSums));
    scope.AddFunction(u"SumRange", LoadRangeFunction(FStorage, &TTreeKpiHost::LoadKpiSumRange));
}

}  // namespace molvex
