/*
 * Copies one sum's values onto another; FFormula and FDatabase are left out, so the target keeps
 * its owner.
 */
#include "model/formulas/FormulaSum.h"

namespace molvex {

void TFormulaSum::Assign(const TFormulaSum& source) {
    SetName(source.Name());
    SetCaptions(source.Captions());
    Options() = source.Options();
    FRubric = source.FRubric;
    FFactor = source.FFactor;
    FInvisible = source.FInvisible;
    FInput = source.FInput;
}

}  // namespace molvex
