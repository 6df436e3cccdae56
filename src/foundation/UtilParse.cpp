/*
 * Cuts text into names and values, and bracketed lists into their parts. The splits that heed
 * brackets share one scanner, which yields views into the caller's text; strings are copied only
 * for the results. The trimming splits pass each part through the bracket trimmer, and the list
 * split scans twice, at commas and then at points within each entry.
 */
#include "foundation/UtilParse.h"

#include <utility>
#include <vector>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

// Also true for empty text, so the splits answer false for it. Only the space counts as a blank
// here, not a tab.
bool OnlyBlanksPointsBrackets(TStringView text) {
    for (char16_t c : text)
        if (c != u' ' && c != u'.' && c != u'[' && c != u']') return false;
    return true;
}

// ParseSplit's parts as views of the text.
void SplitViews(TStringView text, char16_t ch, std::vector<TStringView>& parts) {
    parts.clear();
    bool inBrackets = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Inside brackets the separator is plain text: "[a.b].c" at "." gives "[a.b]" and "c".
        // After an unclosed "[" the rest stays one part.
        if (!inBrackets && c == u'[') {
            inBrackets = true;
        } else if (inBrackets && c == u']') {
            inBrackets = false;
        } else if (!inBrackets && c == ch) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // Added even when empty, so "a," gives "a" and "".
    parts.push_back(text.substr(start));
}

// The parts are cut as views (into views, which a caller splitting many texts passes again) and
// only the trimmed names copied: the names of a request are many and short.
bool SplitTrimmed(TStringView text, char16_t ch, TStringArray& parts, std::vector<TStringView>& views) {
    parts.clear();
    if (OnlyBlanksPointsBrackets(text)) return false;
    SplitViews(text, ch, views);
    parts.reserve(views.size());
    for (const TStringView view : views) parts.emplace_back(ParseTrimBracketView(view));
    return true;
}

bool SplitTrimmed(TStringView text, char16_t ch, TStringArray& parts) {
    std::vector<TStringView> views;
    return SplitTrimmed(text, ch, parts, views);
}

}  // namespace

TStringView ParseTrimBracketView(TStringView text) {
    TStringView t = StrTrimView(text);
    // The size test keeps front() and back() off an empty view. "[ [a] ]" becomes "[a]".
    if (t.size() >= 2 && t.front() == u'[' && t.back() == u']') t = StrTrimView(t.substr(1, t.size() - 2));
    return t;
}

TString ParseTrimBracket(TStringView text) { return TString(ParseTrimBracketView(text)); }

// The text must not be a view of left, which is overwritten before right is cut. "a=b=c" at "="
// gives "a" and "b=c".
void ParseSplitAt(TStringView text, char16_t ch, TString& left, TString& right) {
    size_t pos = text.find(ch);
    if (pos == TStringView::npos) {
        left = TString(text);
        right.clear();
    } else {
        left = TString(text.substr(0, pos));
        right = TString(text.substr(pos + 1));
    }
}

void ParseNameValue(TStringView text, TString& name, TString& value) { ParseSplitAt(text, u'=', name, value); }

TString ParseName(TStringView text) {
    TString name, value;
    ParseNameValue(text, name, value);
    return name;
}

TString ParseValue(TStringView text) {
    TString name, value;
    ParseNameValue(text, name, value);
    return value;
}

// ParseValue gives an empty string when "=" is absent; here the text itself comes back.
TString ParseValueOrText(TStringView text) {
    return text.find(u'=') == TStringView::npos ? TString(text) : ParseValue(text);
}

bool ParseSplit(TStringView text, char16_t ch, TStringArray& parts) {
    parts.clear();
    if (OnlyBlanksPointsBrackets(text)) return false;
    std::vector<TStringView> views;
    SplitViews(text, ch, views);
    parts.assign(views.begin(), views.end());
    return true;
}

bool ParseSplitComma(TStringView text, TStringArray& parts) { return SplitTrimmed(text, u',', parts); }

bool ParseSplitPoint(TStringView text, TStringArray& parts) { return SplitTrimmed(text, u'.', parts); }

void ParseSplitList(TStringView text, TStringArrayArray& entries) {
    // The entries and points are cut as views, and only the trimmed names are copied: every item
    // list of every call passes here.
    entries.clear();
    if (text.empty() || OnlyBlanksPointsBrackets(text)) return;
    std::vector<TStringView> list, points;
    SplitViews(text, u',', list);
    entries.reserve(list.size());
    TStringArray parts;
    // The moved-from parts can be used again because SplitTrimmed clears them first. "a,,b.c"
    // gives (a) and (b, c), while ParseSplitComma keeps the empty middle part.
    for (const TStringView entry : list)
        if (SplitTrimmed(entry, u'.', parts, points)) entries.push_back(std::move(parts));
}

}  // namespace molvex
