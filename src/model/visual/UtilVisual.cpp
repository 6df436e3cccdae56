/*
 * Converts between the enumerators, values and texts a visual works with. The kinds and targets go
 * through tables indexed by enumerator, so the order of those tables is part of the conversion.
 * The functions for TVisualVar switch on the kind of the value and hand a text on to the matching
 * text function, so a text converts the same way alone or inside a value. Nothing here keeps state
 * between calls.
 */
#include "model/visual/UtilVisual.h"

#include <array>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

// Must stand in the order of the TVisualKind enumerators: VisualKindToText uses the enumerator as
// index, and TextToVisualKind casts the position found back to one.
constexpr std::array<TStringView, 5> kKindTexts = {u"Dimension", u"Double", u"None", u"String", u"Variable"};
constexpr std::array<TStringView, 6> kTargetTexts = {u"None", u"All",   u"Select",
                                                     u"Step", u"Table", u"Tablecalculation"};
// Leaves out None and fixes the order of the output, whatever order the targets were put into the
// set.
constexpr std::array<TVisualTarget, 5> kListedTargets = {TVisualTarget::vtAll, TVisualTarget::vtSelect,
                                                         TVisualTarget::vtStep, TVisualTarget::vtTable,
                                                         TVisualTarget::vtTablecalculation};
// Compared with a trimmed, upper-cased key, so a word added here must be upper-case: " yes "
// becomes "YES" and matches.
constexpr std::array<TStringView, 6> kTrueWords = {u"TRUE", u"T", u"YES", u"Y", u"ON", u"1"};

}  // namespace

TStringView VisualKindToText(TVisualKind kind) { return kKindTexts[static_cast<size_t>(kind)]; }

TVisualKind TextToVisualKind(TStringView text) {
    for (size_t i = 0; i < kKindTexts.size(); ++i)
        if (kKindTexts[i] == text) return static_cast<TVisualKind>(i);
    return TVisualKind::vkNone;
}

TStringView VisualTargetToText(TVisualTarget target) { return kTargetTexts[static_cast<size_t>(target)]; }

TString VisualTargetsToText(TVisualTargetSet targets) {
    TString text;
    for (TVisualTarget target : kListedTargets) {
        if (!targets.Contains(target)) continue;
        // The comma goes before each text but the first, so Select and Table give "Select,Table"
        // and an empty set gives an empty text.
        if (!text.empty()) text += u',';
        text += VisualTargetToText(target);
    }
    return text;
}

TStringList VisualTargetsToArray(TVisualTargetSet targets) {
    TStringList texts;
    for (TVisualTarget target : kListedTargets)
        if (targets.Contains(target)) texts.emplace_back(VisualTargetToText(target));
    return texts;
}

double VisualTextToDouble(TStringView text) {
    double value = 0;
    return StrTryNumber(text, value) ? value : 0;
}

double VisualVarToDouble(const TVisualVar& value) {
    switch (value.Kind) {
        case TVisualVarKind::Double:
            return value.Double;
        case TVisualVarKind::Boolean:
            return value.Boolean ? 1.0 : 0.0;
        case TVisualVarKind::Text:
            return VisualTextToDouble(value.Text);
        default:
            return 0;
    }
}

void VisualVarToText(const TVisualVar& value, TString& text) {
    switch (value.Kind) {
        case TVisualVarKind::Double:
            // A text for people, as the functions that take it promise: 15 digits.
            text = FloatToStr(value.Double, TFloatText::ftPeople);
            break;
        case TVisualVarKind::Boolean:
            text.assign(VisualBooleanToText(value.Boolean));
            break;
        case TVisualVarKind::Text:
            text.assign(value.Text);
            break;
        default:
            text.clear();
            break;
    }
}

TString VisualVarToText(const TVisualVar& value) {
    TString text;
    VisualVarToText(value, text);
    return text;
}

bool VisualVarToBoolean(const TVisualVar& value) {
    switch (value.Kind) {
        case TVisualVarKind::Double:
            // Only exactly 1 is true; 2 and 0.5 are false, just as the text "2" is.
            return value.Double == 1.0;
        case TVisualVarKind::Boolean:
            return value.Boolean;
        case TVisualVarKind::Text:
            return VisualTextToBoolean(value.Text);
        default:
            return true;
    }
}

bool VisualTextToBoolean(TStringView text) {
    const TString key = StrUpperTrim(text);
    for (TStringView word : kTrueWords)
        if (key == word) return true;
    return false;
}

TString VisualLinesToText(const TStringList& lines) {
    TString text;
    for (const TString& line : lines) {
        text += line;
        // The last line gets its CR LF too, so a list of one empty line differs from an empty
        // list.
        text += u"\r\n";
    }
    return text;
}

TStringView VisualBooleanToText(bool value) { return value ? u"True" : u"False"; }

}  // namespace molvex
