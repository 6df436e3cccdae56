#pragma once

#include "model/formulas/DataExpression.h"
#include "model/formulas/FormulaExpressionHost.h"

namespace molvex {

class TDataCommand;

// check: compile and evaluate without data; fill: announce the item sets the input needs; load:
// compute the value of one field.
enum class TFormulaExpressionState : uint8_t { feCheck, feFill, feLoad };

// The input of a formula sum. One compiled form serves all three phases: the data functions read
// the phase and the field at every call.
class TFormulaExpression : public TDataExpression {
public:
    // storage may be null: a check of the text alone.
    TFormulaExpression(TFormulaExpressionHost* storage, TStringView name, TStringView input);

    bool Check(TDataCommand& command);
    bool Check(TString& error);
    bool Fill(TDataCommand& command);
    bool Load(TDataCommand& command, TStringView field, TStringView fieldCaption, TSelectKind kind, int32_t kindIndex,
              double& value);

    bool Run(TDataCommand& command, double& value);
    bool Run(double& value, TString& error);

    TFormulaExpressionState State() const { return FState; }

protected:
    void FillScope(TExpressionScope& scope) override;
    bool Loading() const override { return FState == TFormulaExpressionState::feLoad && FStorage; }

private:
    // The item functions announce their item set in the fill phase and read its value in the
    // load phase; under a check, or without a host, they only give 0.
    bool Announcing() const { return FState != TFormulaExpressionState::feCheck && FStorage; }

    TFormulaExpressionHost* FStorage;
    TFormulaExpressionState FState = TFormulaExpressionState::feCheck;
    TString FTree;
};

}  // namespace molvex
