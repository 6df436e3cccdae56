/*
 * Looks a text up in a list of pairs that LoadLines builds before the run. FList, FNames and
 * FValues run in parallel, one entry per line at the same index, so they must change together.
 * Call writes a found value straight into the result slot and leaves a Boolean that decides
 * whether input 2 runs.
 */
#include "model/visual/functions/VisualItemCase.h"

#include <algorithm>

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemCase::TVisualItemCase()
    : TVisualItemOf(u"Case",
                    u"Searches in a list of text pairs for the first text. If this is found, the second text is "
                    u"returned.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount,
              {u"Text to be checked.", u"Result when not found.", u"Input 3 to N: Text pairs separated by '='."});
}

// Only whole lines count as duplicates: "a=1" and "a=2" both stay, and Call takes whichever sorts
// first.
void TVisualItemCase::AddLine(TStringView line) {
    const auto at = std::lower_bound(FList.begin(), FList.end(), line,
                                     [](const TString& a, TStringView b) { return StrCompareText(a, b) < 0; });
    if (at != FList.end() && StrCompareText(*at, line) == 0) return;
    // Kept as a number because the insertion below makes the iterator invalid.
    const auto index = at - FList.begin();
    FList.emplace(at, line);
    // The first '=' splits the line, so "a=1=2" has the value "1=2"; without one the whole line is
    // the name and the value is empty.
    const size_t equal = line.find(u'=');
    FNames.emplace(FNames.begin() + index, line.substr(0, equal));
    FValues.emplace(FValues.begin() + index, equal == TStringView::npos ? TStringView() : line.substr(equal + 1));
}

// The slot below the text is the result: the value of the pair found, or else input 2, which the
// code runs only then.
void TVisualItemCase::Compile(TVisualCompiler& compiler) const {
    compiler.Emit(TVisualOp::PushNull);
    compiler.Input(ItemInputs()[0]);
    compiler.EmitCall(*this, 1);
    const size_t found = compiler.EmitJump(TVisualOp::JumpIfFalse);
    compiler.Emit(TVisualOp::Pop);
    compiler.Input(ItemInputs()[1]);
    compiler.Bind(found);
}

bool TVisualItemCase::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const TStringView text = VisualInputText(values[0]);
    // The search is linear because the list is sorted by whole lines, '=' included, which need not
    // be the order of the names.
    for (size_t i = 0; i < FNames.size(); ++i) {
        if (StrCompareText(FNames[i], text) != 0) continue;
        // Slot -1 is the Null that Compile pushed below the text.
        values[-1].SetText(FValues[i]);
        // False means found here: it makes the jump skip the Pop and input 2.
        values[0].SetBoolean(false);
        return true;
    }
    values[0].SetBoolean(true);
    return true;
}

void TVisualItemCase::LoadLines(TStringList lines) {
    FList.clear(), FNames.clear(), FValues.clear();
    for (const TString& line : lines)
        if (!line.empty()) AddLine(line);
}
}  // namespace molvex
