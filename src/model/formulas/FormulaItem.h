#pragma once

#include "foundation/TypeString.h"

namespace molvex {

class TFormula;
class TItem;

// An item row of a formula: an item of the formula's dimension (not owned) with the row's rubric,
// factor and invisible flag.
class TFormulaItem {
public:
    TFormulaItem(TFormula& formula, TItem& item) : FFormula(&formula), FItem(&item) {}

    TFormula& Formula() const { return *FFormula; }
    TItem& Item() const { return *FItem; }
    const TString& Rubric() const { return FRubric; }
    void SetRubric(TString rubric) { FRubric = std::move(rubric); }
    double Factor() const { return FFactor; }
    void SetFactor(double factor) { FFactor = factor; }
    bool Invisible() const { return FInvisible; }
    void SetInvisible(bool invisible) { FInvisible = invisible; }

    // Item, rubric, factor and flag of source; the owner stays.
    void Assign(const TFormulaItem& source);

private:
    TFormula* FFormula;
    TItem* FItem;
    TString FRubric;
    double FFactor = 1.0;
    bool FInvisible = false;
};

}  // namespace molvex
