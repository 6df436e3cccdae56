#pragma once

#include "command/Identifier.h"

namespace molvex {

class TFormula;
class TModelDatabase;

// A sum row of a formula: a calculated row with its own name and captions, a rubric, a factor, an
// invisible flag and the input expression that computes it from the rows before it (empty: the
// sum has none). It has no number; its formula finds it by name.
class TFormulaSum : public TIdentifier {
public:
    TFormulaSum(TFormula& formula, TModelDatabase* database) : FFormula(&formula), FDatabase(database) {}

    TFormula& Formula() const { return *FFormula; }
    TModelDatabase* Database() const { return FDatabase; }
    const TString& Rubric() const { return FRubric; }
    void SetRubric(TString rubric) { FRubric = std::move(rubric); }
    double Factor() const { return FFactor; }
    void SetFactor(double factor) { FFactor = factor; }
    bool Invisible() const { return FInvisible; }
    void SetInvisible(bool invisible) { FInvisible = invisible; }
    const TString& Input() const { return FInput; }
    void SetInput(TString input) { FInput = std::move(input); }

    // Name, captions, options, rubric, factor, flag and input of source; the owner stays. The name
    // is the caller's to keep in its formula's sum hash.
    void Assign(const TFormulaSum& source);

private:
    TFormula* FFormula;
    TModelDatabase* FDatabase;
    TString FRubric;
    double FFactor = 1.0;
    bool FInvisible = false;
    TString FInput;
};

}  // namespace molvex
