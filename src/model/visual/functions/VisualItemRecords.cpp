/*
 * Gives the row count from the visual's totals as a number, taking no inputs.
 */
#include "model/visual/functions/VisualItemRecords.h"

#include "model/visual/Visual.h"
#include "model/visual/VisualGroup.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemRecords::TVisualItemRecords()
    : TVisualItemOf(u"Records", u"Returns the number of records of the query.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}) {
    LoadInput(kItemInputCount, {});
}

// The call has no arguments, yet Call still writes its result to slot 0.
void TVisualItemRecords::Compile(TVisualCompiler& compiler) const { compiler.EmitCall(*this, 0); }

bool TVisualItemRecords::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    // Totals may be null; that gives 0 and lets the run go on.
    const TVisualTotals* totals = visual.Totals();
    values[0].SetDouble(totals ? totals->Count : 0);
    return true;
}

}  // namespace molvex
