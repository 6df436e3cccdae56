#include "foundation/UtilParse.h"

#include <utility>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

bool OnlyBlanksPointsBrackets(TStringView text) {
    for (char16_t c : text)
        if (c != u' ' && c != u'.' && c != u'[' && c != u']') return false;
    return true;
}

bool SplitTrimmed(TStringView text, char16_t ch, TStringArray& parts) {
    if (!ParseSplit(text, ch, parts)) return false;
    for (TString& p : parts) p = ParseTrimBracket(p);
    return true;
}

}  // namespace

TString ParseTrimBracket(TStringView text) {
    TStringView t = StrTrimView(text);
    if (t.size() >= 2 && t.front() == u'[' && t.back() == u']') t = StrTrimView(t.substr(1, t.size() - 2));
    return TString(t);
}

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

TString ParseValueOrText(TStringView text) {
    return text.find(u'=') == TStringView::npos ? TString(text) : ParseValue(text);
}

bool ParseSplit(TStringView text, char16_t ch, TStringArray& parts) {
    parts.clear();
    if (OnlyBlanksPointsBrackets(text)) return false;
    bool inBrackets = false;
    TString part;
    for (char16_t c : text) {
        if (!inBrackets && c == u'[') {
            inBrackets = true;
        } else if (inBrackets && c == u']') {
            inBrackets = false;
        } else if (!inBrackets && c == ch) {
            parts.push_back(std::move(part));
            part.clear();
            continue;
        }
        part.push_back(c);
    }
    parts.push_back(std::move(part));
    return true;
}

bool ParseSplitComma(TStringView text, TStringArray& parts) { return SplitTrimmed(text, u',', parts); }

bool ParseSplitPoint(TStringView text, TStringArray& parts) { return SplitTrimmed(text, u'.', parts); }

void ParseSplitList(TStringView text, TStringArrayArray& entries) {
    entries.clear();
    if (text.empty()) return;
    TStringArray list;
    ParseSplit(text, u',', list);
    for (const TString& entry : list) {
        TStringArray parts;
        if (ParseSplitPoint(entry, parts)) entries.push_back(std::move(parts));
    }
}

}  // namespace molvex
