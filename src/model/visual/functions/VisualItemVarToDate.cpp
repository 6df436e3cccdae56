#include "model/visual/functions/VisualItemVarToDate.h"

#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t PartOf(char16_t c) {
    const char16_t upper = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    return upper == u'Y' || upper == u'M' || upper == u'D' ? upper : 0;
}

// Reads the text by the pattern. A run of a part reads as many digits as stand there (up to four),
// or exactly the run's width when the next part follows without a character between; any other
// character of the pattern must stand in the text as written, and nothing may follow.
bool ReadDate(TStringView text, TStringView pattern, double& date) {
    int year = -1, month = -1, day = -1, yearWidth = 0;
    size_t at = 0, p = 0;
    while (p < pattern.size()) {
        const char16_t part = PartOf(pattern[p]);
        if (!part) {
            if (at >= text.size() || text[at] != pattern[p]) return false;
            ++at, ++p;
            continue;
        }
        size_t run = 0;
        while (p + run < pattern.size() && PartOf(pattern[p + run]) == part) ++run;
        p += run;
        const bool packed = p < pattern.size() && PartOf(pattern[p]) != 0;
        const size_t most = packed ? run : 4;
        size_t digits = 0;
        int value = 0;
        while (digits < most && at < text.size() && IsDigit(text[at]))
            value = value * 10 + (text[at++] - u'0'), ++digits;
        if (digits == 0 || (packed && digits != run)) return false;
        if (part == u'Y')
            year = value, yearWidth = static_cast<int>(digits);
        else if (part == u'M')
            month = value;
        else
            day = value;
    }
    if (at != text.size() || year < 0 || month < 0 || day < 0) return false;
    // A year of one or two digits falls in the window 1950 to 2049.
    if (yearWidth <= 2) year += year < 50 ? 2000 : 1900;
    return TryEncodeDate(year, month, day, date);
}

}  // namespace

TVisualItemVarToDate::TVisualItemVarToDate()
    : TVisualItemOf(u"Var To Date", u"Converts a text to date.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text to be converted.", u"Text format. The default format is 'YYYY-MM-DD'.",
                                u"Default text that is used when 'Input1' is empty."});
}

void TVisualItemVarToDate::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemVarToDate::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    TStringView text = VisualInputText(values[0]);
    TStringView pattern = VisualInputText(values[1]);
    const TStringView fallback = VisualInputText(values[2]);
    if (pattern.empty()) pattern = u"YYYY-MM-DD";
    if (StrTrimView(text).empty()) text = fallback;
    double date = 0;
    if (!ReadDate(StrTrimView(text), pattern, date)) {
        values[0].Text.clear();
        return true;
    }
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    TString result = IntToStrPadded(year, 4);
    result += u'-';
    result += IntToStrPadded(month, 2);
    result += u'-';
    result += IntToStrPadded(day, 2);
    values[0].Text.swap(result);
    return true;
}

}  // namespace molvex
