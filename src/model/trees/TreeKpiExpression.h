#pragma once

#include "model/formulas/DataExpression.h"
#include "model/trees/TreeKpiHost.h"

namespace molvex {

class TDataCommand;

// check: compile and evaluate without data; load: compute one field of the sum.
enum class TTreeKpiExpressionState : uint8_t { feCheck, feLoad };

// The KPI text of a tree sum: compiled once per sum, evaluated once per number field.
class TTreeKpiExpression : public TDataExpression {
public:
    // storage may be null: a check of the text alone.
    TTreeKpiExpression(TTreeKpiHost* storage, TStringView name, TStringView input);

    bool Check(TDataCommand& command);
    bool Check(TString& error);
    bool Load(TDataCommand& command, TStringView field, TStringView fieldCaption, TSelectKind kind, int32_t kindIndex,
              double& value);

    bool Run(TDataCommand& command, double& value);
    bool Run(double& value, TString& error);

    TTreeKpiExpressionState State() const { return FState; }

protected:
    void FillScope(TExpressionScope& scope) override;
    bool Loading() const override { return FState == TTreeKpiExpressionState::feLoad && FStorage; }

private:
    TTreeKpiHost* FStorage;
    TTreeKpiExpressionState FState = TTreeKpiExpressionState::feCheck;
};

}  // namespace molvex
