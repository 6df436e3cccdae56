#include "foundation/UtilSecret.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/UtilParallel.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr TStringView kSecretNames[] = {u"New", u"Old", u"Pass", u"Password", u"Uid"};

TString WithoutBlanks(TStringView line) {
    TString out;
    out.reserve(line.size());
    for (char16_t c : line)
        if (c != u' ') out.push_back(c);
    return out;
}

// The secret name a key stands for, as it is written in the mask text; empty when not secret. A
// view of a name of the table or of the key itself: every line of every call is asked.
TStringView SecretKey(TStringView key) {
    for (TStringView name : kSecretNames)
        if (StrSameNoTrim(key, name)) return name;
    // Other password names only when the key is a plain name, not text that happens to end so.
    for (char16_t c : key)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
              c == u'-'))
            return TStringView();
    if (StrSameNoTrim(key, u"AdminPass") || (key.size() >= 8 && StrEnds(u"Password", key))) return key;
    return TStringView();
}

// Whether the key's last unit allows a secret name (New, Old, Pass, Password, Uid, AdminPass, and
// other names ending in Password): most keys end otherwise, and end the test here. A unit beyond
// ASCII may fold to one of these letters.
bool MayBeSecret(TStringView key) {
    const size_t last = key.find_last_not_of(u' ');
    if (last == TStringView::npos) return false;
    const char16_t c = key[last];
    return c >= 0x80 || c == u'w' || c == u'W' || c == u'd' || c == u'D' || c == u's' || c == u'S';
}

// The secret name of a line's key, blanks in it ignored; the key is copied only when it has one.
TString LineSecretKey(TStringView key) {
    if (!MayBeSecret(key)) return TString();
    if (key.find(u' ') == TStringView::npos) return TString(SecretKey(key));
    const TString copy = WithoutBlanks(key);
    return TString(SecretKey(copy));
}

// What stands in a secret line's place, made in one allocation: every call of a replay masks its
// Uid line.
TString MaskText(TStringView start, TStringView name) {
    static constexpr TStringView kEnd = u" replaced in log ***";
    TString text;
    text.reserve(start.size() + name.size() + kEnd.size());
    text.append(start).append(name).append(kEnd);
    return text;
}

// Whether the text holds a quote, looked for four units at a time: a request's lines are many and
// long, and almost never hold one.
bool HasQuote(TStringView text) {
    constexpr uint64_t kOnes = 0x0001000100010001;
    constexpr uint64_t kHighs = 0x8000800080008000;
    constexpr uint64_t kQuotes = kOnes * u'"';
    size_t index = 0;
    for (; index + 4 <= text.size(); index += 4) {
        uint64_t units;
        std::memcpy(&units, text.data() + index, sizeof units);
        // A unit equal to the quote is a zero unit here, which the subtraction's borrow shows.
        const uint64_t differences = units ^ kQuotes;
        if ((differences - kOnes) & ~differences & kHighs) return true;
    }
    for (; index < text.size(); ++index)
        if (text[index] == u'"') return true;
    return false;
}

}  // namespace

bool IsSecretName(TStringView name) { return !SecretKey(StrTrimView(name)).empty(); }

bool IsSecretLine(TStringView line) {
    const TString copy = WithoutBlanks(line);
    size_t eq = copy.find(u'=');
    return eq != TString::npos && !SecretKey(TStringView(copy).substr(0, eq)).empty();
}

namespace {

void MaskLine(THttpCommandStrings& lines, size_t i) {
    // A request may carry thousands of long NAME=value lines: only the key is copied, and the
    // whole line only when a quote may start a JSON key in it.
    const TStringView line = lines[i];
    const size_t eq = line.find(u'=');
    if (eq != TStringView::npos) {
        const TString name = LineSecretKey(line.substr(0, eq));
        if (!name.empty()) {
            lines.Set(i, MaskText(u"// *** ", name));
            return;
        }
    }
    if (!HasQuote(line)) return;
    const TString copy = WithoutBlanks(line);
    // A JSON key anywhere in the line, so a request body sent as one line is caught too.
    for (size_t q = copy.find(u'"'); q != TString::npos; q = copy.find(u'"', q + 1)) {
        size_t end = copy.find(u'"', q + 1);
        if (end == TString::npos) break;
        if (end + 1 < copy.size() && copy[end + 1] == u':') {
            const TStringView name = SecretKey(TStringView(copy).substr(q + 1, end - q - 1));
            if (!name.empty()) {
                lines.Set(i, MaskText(u"*** ", name));
                return;
            }
        }
        q = end;
    }
}

}  // namespace

void CommandMaskSecrets(THttpCommandStrings& lines) {
    // Each line is masked on its own, and the lines of a bulk write are too many for one thread
    // to read after the write.
    ForEachLinePart(0, lines.Count(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) MaskLine(lines, i);
    });
}

}  // namespace molvex
