/*
 * Compiles its input and a call of itself; Call reads the input as a strict text, then as a date,
 * and overwrites values[0] with the week.
 */
#include "model/visual/functions/VisualItemWeek.h"

#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualDateShift.h"

namespace molvex {

TVisualItemWeek::TVisualItemWeek()
    : TVisualItemOf(u"Week", u"Returns the week of a date. The date must be specified as 'YYYY-MM-DD' or 'YYYYMMDD'.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Date from which the week is to be determined."});
}

void TVisualItemWeek::Compile(TVisualCompiler& compiler) const {
    compiler.Input(ItemInputs()[0]);
    compiler.EmitCall(*this, 1);
}

bool TVisualItemWeek::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    if (!VisualVarToStrictText(values[0], FText)) return false;
    double date = 0;
    const TVisualDateRead read = VisualTextToDate(FText, date);
    // Invalid makes the call fail. A read that is neither Invalid nor Date succeeds with an empty
    // text.
    if (read == TVisualDateRead::Invalid) return false;
    if (read == TVisualDateRead::Date)
        values[0].SetText(VisualWeekToText(date));
    else
        values[0].SetText(TStringView());
    return true;
}

}  // namespace molvex
