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

    bool Fill(TDataCommand& command);

    TFormulaExpressionState State() const { return FState; }

protected:
    void FillScope(TExpressionScope& scope) override;
    bool Loading() const override { return FState == TFormulaExpressionState::feLoad && FStorage; }
    void StartCheck() override { FState = TFormulaExpressionState::feCheck; }
    void StartLoad() override { FState = TFormulaExpressionState::feLoad; }

private:
    // The item functions announce their item set in the fill phase and read its value in the
    // load phase; under a check, or without a host, they only give 0.
    bool Announcing() const { return FState != TFormulaExpressionState::feCheck && FStorage; }
    // An item function's value: the item set of the names read reads, keyed by prefix, its lead
    // text and the names; announced by announce in the fill phase, found by its key in the load
    // phase (unless announced at this call), and read by its handle.
    template <typename TRead, typename TAnnounce>
    void LoadItemSet(TExpressionValue& r, TStringView prefix, TRead read, TAnnounce announce);

    TFormulaExpressionHost* FStorage;
    TFormulaExpressionState FState = TFormulaExpressionState::feCheck;
    TString FTree;
};

}  // namespace molvex
