#include "model/formulas/FormulaExpression.h"

namespace molvex {

namespace {

using TArgs = std::span<const TExpressionValue>;
using S = TFormulaExpressionState;

}  // namespace

TFormulaExpression::TFormulaExpression(TFormulaExpressionHost* storage, TStringView name, TStringView input)
    : TDataExpression(name, input, u"Invalid formula.", u"Formula"), FStorage(storage) {}

bool TFormulaExpression::Check(TDataCommand& command) {
    double value;
    TString error;
    FState = S::feCheck;
    return RunNumber(&command, value, error);
}

bool TFormulaExpression::Check(TString& error) {
    double value;
    FState = S::feCheck;
    return RunNumber(nullptr, value, error);
}

bool TFormulaExpression::Fill(TDataCommand& command) {
    double value;
    TString error;
    FState = S::feFill;
    return RunNumber(&command, value, error);
}

bool TFormulaExpression::Load(TDataCommand& command, TStringView field, TStringView fieldCaption, TSelectKind kind,
                              int32_t kindIndex, double& value) {
    SetField(field, fieldCaption, kind, kindIndex);
    FState = S::feLoad;
    TString error;
    return RunNumber(&command, value, error);
}

bool TFormulaExpression::Run(TDataCommand& command, double& value) {
    TString error;
    return RunNumber(&command, value, error);
}

bool TFormulaExpression::Run(double& value, TString& error) { return RunNumber(nullptr, value, error); }

void TFormulaExpression::FillScope(TExpressionScope& scope) {
    RegisterNumericExpressionFunctions(scope);
    AddFieldFunctions(scope);
    scope.AddFunction(u"Item", [this](TArgs args, TExpressionValue& r, TString&) {
        r.SetInteger(0);
        if (!Announcing()) return true;
        FNames.Read(args, 0, true);
        if (FNames.Empty()) return true;
        const TString& key = FNames.Key(u"Item=");
        if (FState == S::feFill)
            FStorage->InsertNames(key, FNames.Names());
        else
            r.SetFloat(FStorage->LoadKey(key, FKind, FKindIndex));
        return true;
    });
    scope.AddFunction(u"ItemRange", [this](TArgs args, TExpressionValue& r, TString& error) {
        if (!CheckExpressionArgumentCount(args, 2, error)) return false;
        r.SetInteger(0);
        if (!Announcing()) return true;
        FNames.Read(args, 0, false);
        const TString& key = FNames.Key(u"ItemRange=");
        if (FState == S::feFill)
            FStorage->InsertRange(key, FNames[0], FNames[1]);
        else
            r.SetFloat(FStorage->LoadKey(key, FKind, FKindIndex));
        return true;
    });
    // Rubrics and sums read rows the consolidation computed before this one, so they announce
    // nothing in the fill phase.
    scope.AddFunction(u"Rubric", LoadNamesFunction(FStorage, &TFormulaExpressionHost::LoadRubrics));
    scope.AddFunction(u"RubricRange", LoadRangeFunction(FStorage, &TFormulaExpressionHost::LoadRubricRange));
    scope.AddFunction(u"Sum", LoadNamesFunction(FStorage, &TFormulaExpressionHost::LoadSums));
    scope.AddFunction(u"SumRange", LoadRangeFunction(FStorage, &TFormulaExpressionHost::LoadSumRange));
    scope.AddFunction(u"TreeSum", [this](TArgs args, TExpressionValue& r, TString& error) {
        // A tree and at least one sum; the message names the least count.
        if (args.size() < 2) return CheckExpressionArgumentCount(args, 2, error);
        r.SetInteger(0);
        if (!Announcing()) return true;
        ExpressionArgumentText(args[0], FTree);
        FNames.Read(args, 1, true);
        if (FNames.Empty()) return true;
        const TString& key = FNames.Key(u"TreeSum=", FTree);
        if (FState == S::feFill)
            FStorage->InsertTreeNames(key, FTree, FNames.Names());
        else
            r.SetFloat(FStorage->LoadKey(key, FKind, FKindIndex));
        return true;
    });
}

}  // namespace molvex
