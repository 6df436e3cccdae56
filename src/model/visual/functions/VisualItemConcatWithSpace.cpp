/*
 * Joins three texts with a blank between them in the first slot's buffer, then trims that buffer
 * in place. The bound applies to the trimmed result, so a join that is too long only because of
 * outer blanks still passes; its trimmed length is worked out from the parts before anything is
 * appended.
 */
#include "model/visual/functions/VisualItemConcatWithSpace.h"

#include <array>

#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemConcatWithSpace::TVisualItemConcatWithSpace()
    : TVisualItemOf(u"Concat With Space", u"Concatenates up to three texts. The texts are separated by spaces.",
                    {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"First text to be concatenated.", u"Second text to be concatenated.",
                                u"Third text to be concatenated."});
}

void TVisualItemConcatWithSpace::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

namespace {

// The blanks (up to ' ') at the start of the parts read one after another.
template <typename TIterator>
size_t LeadingBlanks(TIterator first, TIterator last, bool reversed) {
    size_t count = 0;
    for (; first != last; ++first) {
        const TStringView part = *first;
        size_t blanks = 0;
        while (blanks < part.size() && part[reversed ? part.size() - 1 - blanks : blanks] <= u' ') ++blanks;
        count += blanks;
        // A part made up of blanks alone lets the count run on into the next part; the first other
        // character ends it.
        if (blanks < part.size()) break;
    }
    return count;
}

// The length of the parts joined and trimmed of blanks at both ends, counted without joining them.
size_t TrimmedLength(const std::array<TStringView, 5>& parts) {
    size_t total = 0;
    for (TStringView part : parts) total += part.size();
    const size_t leading = LeadingBlanks(parts.begin(), parts.end(), false);
    // With nothing but blanks, both ends would count the same characters and the unsigned
    // subtraction below would wrap around.
    if (leading == total) return 0;
    // For " a", "" and "b " the total with the two separators is 6; one blank goes at each end,
    // leaving 4 for "a", two blanks and "b".
    return total - leading - LeadingBlanks(parts.rbegin(), parts.rend(), true);
}

}  // namespace

bool TVisualItemConcatWithSpace::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    TString& text = values[0].Text;
    // The slot must hold its text before parts takes a view of it. That view is good only until
    // the first append, so parts is not read after the check.
    VisualInputText(values[0]);
    const std::array<TStringView, 5> parts{text, u" ", VisualInputText(values[1]), u" ", VisualInputText(values[2])};
    // Only a join past the bound needs its blanks counted.
    if (text.size() + parts[2].size() + parts[4].size() + 2 > static_cast<size_t>(kVisualMaxTextLength) &&
        !visual.TextFits(TrimmedLength(parts)))
        return false;
    text += u' ';
    text.append(VisualInputText(values[1]));
    text += u' ';
    text.append(VisualInputText(values[2]));
    // Everything up to ' ' counts as blank, tabs and line breaks included, as in LeadingBlanks;
    // the two must agree or the checked length would be wrong.
    size_t end = text.size();
    while (end > 0 && text[end - 1] <= u' ') --end;
    text.resize(end);
    size_t start = 0;
    while (start < text.size() && text[start] <= u' ') ++start;
    text.erase(0, start);
    return true;
}

}  // namespace molvex
