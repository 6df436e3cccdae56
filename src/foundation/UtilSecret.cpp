#include "foundation/UtilSecret.h"

#include <cstdint>
#include <cstring>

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

// The secret name a key stands for, as it is written in the mask text; "" when not secret.
TString SecretKey(TStringView key) {
    for (TStringView name : kSecretNames)
        if (StrSameNoTrim(key, name)) return TString(name);
    // Other password names only when the key is a plain name, not text that happens to end so.
    for (char16_t c : key)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
              c == u'-'))
            return TString();
    if (StrSameNoTrim(key, u"AdminPass") || (key.size() >= 8 && StrEnds(u"Password", key))) return TString(key);
    return TString();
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

bool IsSecretName(TStringView name) { return !SecretKey(StrTrim(name)).empty(); }

bool IsSecretLine(TStringView line) {
    const TString copy = WithoutBlanks(line);
    size_t eq = copy.find(u'=');
    return eq != TString::npos && !SecretKey(TStringView(copy).substr(0, eq)).empty();
}

void CommandMaskSecrets(THttpCommandStrings& lines) {
    for (size_t i = lines.Count(); i-- > 0;) {
        // A request may carry thousands of long NAME=value lines: only the key is copied, and the
        // whole line only when a quote may start a JSON key in it.
        const TStringView line = lines[i];
        const size_t eq = line.find(u'=');
        if (eq != TStringView::npos) {
            TString name = SecretKey(WithoutBlanks(line.substr(0, eq)));
            if (!name.empty()) {
                lines.Set(i, u"// *** " + name + u" replaced in log ***");
                continue;
            }
        }
        if (!HasQuote(line)) continue;
        const TString copy = WithoutBlanks(line);
        // A JSON key anywhere in the line, so a request body sent as one line is caught too.
        for (size_t q = copy.find(u'"'); q != TString::npos; q = copy.find(u'"', q + 1)) {
            size_t end = copy.find(u'"', q + 1);
            if (end == TString::npos) break;
            if (end + 1 < copy.size() && copy[end + 1] == u':') {
                TString name = SecretKey(TStringView(copy).substr(q + 1, end - q - 1));
                if (!name.empty()) {
                    lines.Set(i, u"*** " + name + u" replaced in log ***");
                    break;
                }
            }
            q = end;
        }
    }
}

}  // namespace molvex
