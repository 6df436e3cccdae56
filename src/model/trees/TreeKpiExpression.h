#pragma once

#include "model/formulas/DataExpression.h"
#include "model/trees/TreeKpiHost.h"

namespace molvex {

// check: compile and evaluate without data; load: compute one field of the sum.
enum class TTreeKpiExpressionState : uint8_t { feCheck, feLoad };

// The KPI text of a tree sum: compiled once per sum, evaluated once per number field.
class TTreeKpiExpression : public TDataExpression {
public:
    // storage may be null: a check of the text alone.
    TTreeKpiExpression(TTreeKpiHost* storage, TStringView name, TStringView input);

    TTreeKpiExpressionState State() const { return FState; }

protected:
    void FillScope(TExpressionScope& scope) override;
    bool Loading() const override { return FState == TTreeKpiExpressionState::feLoad && FStorage; }
    void StartCheck() override { FState = TTreeKpiExpressionState::feCheck; }
    void StartLoad() override { FState = TTreeKpiExpressionState::feLoad; }

private:
    TTreeKpiHost* FStorage;
    TTreeKpiExpressionState FState = TTreeKpiExpressionState::feCheck;
};

}  // namespace molvex
