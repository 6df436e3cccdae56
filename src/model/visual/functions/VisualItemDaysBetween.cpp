/*
 * Counts the days between two dates given as texts, in either order. Both inputs are turned into
 * text in the item's own buffers and read as numbers, whose distance is the result: 10 and 7 give
 * 3, as do 7 and 10.
 */
#include "model/visual/functions/VisualItemDaysBetween.h"

#include <cmath>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualDateShift.h"

namespace molvex {

TVisualItemDaysBetween::TVisualItemDaysBetween()
    : TVisualItemOf(u"Days Between",
                    u"Returns the number days between the two specified dates. The date must be specified as "
                    u"'YYYY-MM-DD' or 'YYYYMMDD'.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"First date.", u"Second date."});
}

void TVisualItemDaysBetween::Compile(TVisualCompiler& compiler) const {
    compiler.Input(ItemInputs()[0]);
    compiler.Input(ItemInputs()[1]);
    compiler.EmitCall(*this, 2);
}

bool TVisualItemDaysBetween::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    VisualVarToText(values[0], FFirst);
    VisualVarToText(values[1], FSecond);
    double first = 0, second = 0;
    // The second text is read only if the first is a date, so read ends as the first outcome other
    // than Date. Invalid fails the call; other outcomes give 0.
    TVisualDateRead read = VisualTextToDate(FFirst, first);
    if (read == TVisualDateRead::Date) read = VisualTextToDate(FSecond, second);
    if (read == TVisualDateRead::Invalid) return false;
    values[0].SetDouble(read == TVisualDateRead::Date ? std::fabs(second - first) : 0);
    return true;
}

}  // namespace molvex
