/*
 * Writes the current date as text into values[0]. The clock is read on each call and not while
 * compiling, so a compiled script that is run again after midnight gives the new day.
 */
#include "model/visual/functions/VisualItemDate.h"

#include "foundation/Clock.h"
#include "foundation/UtilDate.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualDateShift.h"

namespace molvex {

TVisualItemDate::TVisualItemDate()
    : TVisualItemOf(u"Date", u"Returns the actual date in the 'YYYY-MM-DD' format.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {});
}

void TVisualItemDate::Compile(TVisualCompiler& compiler) const { compiler.EmitCall(*this, 0); }

bool TVisualItemDate::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    values[0].SetText(VisualDateToText(DateOf(Clock().Now())));
    return true;
}

}  // namespace molvex
