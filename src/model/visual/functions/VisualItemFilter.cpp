/*
 * Holds the filter items as one text and compiles to that text itself, with no call at run time.
 * The text is set while the input lines are added, so they must all be in before Compile.
 */
#include "model/visual/functions/VisualItemFilter.h"

#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemFilter::TVisualItemFilter()
    : TVisualItemOf(u"Filter",
                    u"This command is used by the client. At client side input four contains the name of a filter. "
                    u"When the query is send to the server, the client must replace the filter name with the "
                    u"filtered items.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}) {
    LoadInput(kItemInputCount, {u"Reserved, not used by now.", u"Reserved, not used by now.",
                                u"Reserved, not used by now.", u"Filter items."});
}

// The first three lines are reserved: taken, but not kept.
bool TVisualItemFilter::AddInput(THttpCommandStrings& output, TStringView value) {
    if (!CheckInput(output, 4)) return false;
    // The position counts from 0, so 3 is the fourth line. Reserved lines still advance it, or the
    // items would not be recognised.
    if (LastItemInput() == 3) FFilter.assign(value);
    NextInput();
    return true;
}

void TVisualItemFilter::Compile(TVisualCompiler& compiler) const { compiler.EmitText(FFilter); }

}  // namespace molvex
