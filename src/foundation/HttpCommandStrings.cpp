#include "foundation/HttpCommandStrings.h"

#include <algorithm>
#include <numeric>

#include "foundation/FormatSettings.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {
constexpr TStringView kErrorPrefix = u"Error: ";
}

void THttpCommandStrings::Add(TString line, const void* object) {
    FLines.push_back(std::move(line));
    FObjects.push_back(object);
}

void THttpCommandStrings::Insert(size_t index, TString line, const void* object) {
    if (index > FLines.size()) index = FLines.size();
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
    FObjects.insert(FObjects.begin() + static_cast<std::ptrdiff_t>(index), object);
}

void THttpCommandStrings::Set(size_t index, TString line) { FLines[index] = std::move(line); }

void THttpCommandStrings::Delete(size_t index) {
    FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(index));
    FObjects.erase(FObjects.begin() + static_cast<std::ptrdiff_t>(index));
}

void THttpCommandStrings::Clear() {
    FLines.clear();
    FObjects.clear();
}

TStringList THttpCommandStrings::TakeLines() {
    FObjects.clear();
    TStringList lines;
    lines.swap(FLines);
    return lines;
}

void THttpCommandStrings::Assign(const TStringList& lines) {
    FLines = lines;
    FObjects.assign(lines.size(), nullptr);
}

void THttpCommandStrings::Reserve(size_t count) {
    FLines.reserve(count);
    FObjects.reserve(count);
}

void THttpCommandStrings::Resize(size_t count) {
    FLines.resize(count);
    FObjects.resize(count, nullptr);
}

void THttpCommandStrings::Sort() {
    const auto less = [](const TString& a, const TString& b) { return StrCompareText(a, b) < 0; };
    // Every answer's statistic is sorted, and holds a few lines: those are sorted in place, each
    // moved back past the lines greater than it, so equal lines keep their order.
    if (FLines.size() <= 8) {
        for (size_t i = 1; i < FLines.size(); ++i)
            for (size_t j = i; j > 0 && less(FLines[j], FLines[j - 1]); --j) {
                std::swap(FLines[j], FLines[j - 1]);
                std::swap(FObjects[j], FObjects[j - 1]);
            }
        return;
    }
    std::vector<size_t> order(FLines.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(FLines[a], FLines[b]); });
    TStringList lines;
    std::vector<const void*> objects;
    lines.reserve(order.size());
    objects.reserve(order.size());
    for (size_t i : order) {
        lines.push_back(std::move(FLines[i]));
        objects.push_back(FObjects[i]);
    }
    FLines = std::move(lines);
    FObjects = std::move(objects);
}

TString THttpCommandStrings::NameOf(TStringView line) {
    // A line without "=" has no name.
    size_t eq = line.find(u'=');
    return eq == TStringView::npos ? TString() : TString(line.substr(0, eq));
}

TString THttpCommandStrings::ValueOf(TStringView line) { return StrValuePart(line); }

int THttpCommandStrings::IndexOfName(TStringView name) const {
    // A line is named so only where its first '=' follows a name of that length: the unit at that
    // place rules out nearly every other line without a search of its text (a bulk write's
    // request holds thousands of them).
    const size_t length = name.size();
    for (size_t i = 0; i < FLines.size(); ++i) {
        const TString& line = FLines[i];
        if (line.size() <= length || line[length] != u'=') continue;
        const TStringView head(line.data(), length);
        if (head.find(u'=') == TStringView::npos && StrSameNoTrim(head, name)) return static_cast<int>(i);
    }
    return -1;
}

TString THttpCommandStrings::ValueByName(TStringView name) const {
    int i = IndexOfName(name);
    return i < 0 ? TString() : StrValuePart(FLines[i]);
}

void THttpCommandStrings::AddTab(TStringView text) {
    TString line;
    line.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'\t')
            line += u"->";
        else
            line.push_back(c);
    }
    Add(std::move(line));
}

void THttpCommandStrings::Ok() { Insert(0, u"OK"); }

void THttpCommandStrings::AddOk() { Add(u"OK"); }

void THttpCommandStrings::Error(TStringView text) {
    // A second error replaces the first together with the value lines that described it.
    if (!FLines.empty() && TStringView(FLines[0]).substr(0, kErrorPrefix.size()) == kErrorPrefix) Clear();
    Insert(0, TString(kErrorPrefix) + TString(text));
}

void THttpCommandStrings::AddError(TStringView text) { Add(TString(kErrorPrefix) + TString(text)); }

void THttpCommandStrings::Value(TStringView name, bool value, const void* object) {
    Add(TString(name) + u"=" + StrBool(value), object);
}

void THttpCommandStrings::Value(TStringView name, int32_t value, const void* object) {
    Add(TString(name) + u"=" + IntToStr(value), object);
}

void THttpCommandStrings::Value(TStringView name, int64_t value, const void* object) {
    Add(TString(name) + u"=" + IntToStr(value), object);
}

void THttpCommandStrings::Value(TStringView name, double value, const void* object) {
    // Value lines show Doubles in the host's number format, unlike record values.
    TString text = FloatToStr(value);
    const char16_t separator = HostFormatSettings().DecimalSeparator;
    if (separator != u'.') std::replace(text.begin(), text.end(), u'.', separator);
    Add(TString(name) + u"=" + text, object);
}

void THttpCommandStrings::Value(TStringView name, TStringView value, const void* object) {
    Add(TString(name) + u"=" + TString(value), object);
}

void THttpCommandStrings::DeleteName(TStringView name) {
    int i = IndexOfName(name);
    if (i >= 0) Delete(static_cast<size_t>(i));
}

void THttpCommandStrings::DeleteUid() { DeleteName(u"Uid"); }

}  // namespace molvex
