#include "foundation/UtilSecret.h"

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

}  // namespace

bool IsSecretName(TStringView name) { return !SecretKey(StrTrim(name)).empty(); }

bool IsSecretLine(TStringView line) {
    const TString copy = WithoutBlanks(line);
    size_t eq = copy.find(u'=');
    return eq != TString::npos && !SecretKey(TStringView(copy).substr(0, eq)).empty();
}

void CommandMaskSecrets(THttpCommandStrings& lines) {
    for (size_t i = lines.Count(); i-- > 0;) {
        const TString copy = WithoutBlanks(lines[i]);
        size_t eq = copy.find(u'=');
        if (eq != TString::npos) {
            TString name = SecretKey(TStringView(copy).substr(0, eq));
            if (!name.empty()) {
                lines.Set(i, u"// *** " + name + u" replaced in log ***");
                continue;
            }
        }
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
