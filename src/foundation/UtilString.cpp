#include "foundation/UtilString.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <openssl/rand.h>
#include <pcre2.h>
#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "foundation/TextSearch.h"

namespace molvex {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendCodePoint(TString& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

bool IsTrimChar(char16_t c) { return c <= 32; }

TStringView TrimView(TStringView text) {
    size_t b = 0, e = text.size();
    while (b < e && IsTrimChar(text[b])) ++b;
    while (e > b && IsTrimChar(text[e - 1])) --e;
    return text.substr(b, e - b);
}

template <typename Map, typename AsciiMap>
TString MapCase(TStringView text, Map map, AsciiMap ascii) {
    TString out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        char16_t c = out[i];
        if (c < 0x80) {
            out[i] = ascii(c);
            continue;
        }
        if (IsHighSurrogate(c) && i + 1 < out.size() && IsLowSurrogate(out[i + 1])) {
            char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(out[i + 1]) - 0xDC00);
            char32_t mapped = static_cast<char32_t>(map(static_cast<UChar32>(cp)));
            // Only a mapping that keeps the unit count is taken, so positions never move.
            if (mapped >= 0x10000) {
                mapped -= 0x10000;
                out[i] = static_cast<char16_t>(0xD800 + (mapped >> 10));
                out[i + 1] = static_cast<char16_t>(0xDC00 + (mapped & 0x3FF));
            }
            ++i;
            continue;
        }
        UChar32 mapped = map(c);
        if (mapped < 0x10000) out[i] = static_cast<char16_t>(mapped);
    }
    return out;
}

UChar32 UpperOf(UChar32 c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    return u_toupper(c);
}

UChar32 LowerOf(UChar32 c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return u_tolower(c);
}

const icu::Collator& TextCollator() {
    static std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !c) throw std::runtime_error("ICU collator not available");
        c->setStrength(icu::Collator::SECONDARY);
        return c;
    }();
    return *collator;
}

bool IsAsciiDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiUpperAlnum(char16_t c) { return IsAsciiDigit(c) || (c >= 'A' && c <= 'Z'); }
char16_t AsciiUpper(char16_t c) { return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c; }

bool SameUpper(TStringView a, TStringView b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (a[i] < 0x80 && b[i] < 0x80) {
            if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
            continue;
        }
        return StrUpper(a) == StrUpper(b);
    }
    return true;
}

TString FinishPart(TString part, bool trim, bool removeControl) {
    if (trim) part = TString(TrimView(part));
    if (removeControl) part = StrRemoveControl(part);
    return part;
}

constexpr std::u16string_view kTrueWords[] = {u"TRUE", u"T", u"YES", u"Y", u"ON", u"1"};
constexpr std::u16string_view kFalseWords[] = {u"FALSE", u"F", u"NO", u"N", u"OFF", u"0"};

TString HexDigits(const unsigned char* bytes, size_t count) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    TString out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 15]);
    }
    return out;
}

}  // namespace

// ---- UTF-8 ---------------------------------------------------------------------------------

TString Utf8ToStr(std::string_view text) {
    TString out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            // A run of ASCII, most of every text, is widened in one go.
            size_t end = i + 1;
            while (end < n && p[end] < 0x80) ++end;
            const size_t at = out.size();
            out.resize(at + (end - i));
            for (size_t k = i; k < end; ++k) out[at + (k - i)] = p[k];
            i = end;
            continue;
        }
        int len;
        char32_t cp, min;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // A broken sequence: one replacement for its lead byte, then go on after what was read.
            out.push_back(kReplacement);
            i += (k > 1 && k < len) ? k : 1;
            continue;
        }
        AppendCodePoint(out, cp);
        i += len;
    }
    return out;
}

std::string_view Utf8Head(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    // A cut inside a character moves back to the lead byte that starts it, three bytes at most;
    // continuation bytes behind anything else belong to no character and are cut where asked.
    size_t start = maxBytes;
    while (start > 0 && maxBytes - start < 3 && (byte(start) & 0xC0) == 0x80) --start;
    return text.substr(0, start < maxBytes && byte(start) >= 0xC0 ? start : maxBytes);
}

std::string StrToUtf8(TStringView text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        if (IsHighSurrogate(cp) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

// ---- Numbers -------------------------------------------------------------------------------

double SafeDivide(double a, double b) { return b == 0 ? 0 : a / b; }
double SafeDivideDef(double a, double b, double def) { return b == 0 ? def : a / b; }
double SafePercent(double a, double b) { return b == 0 ? 0 : a / b * 100; }
double IntToDouble(int32_t i) { return static_cast<double>(i); }
int32_t IntMod(int32_t a, int32_t b) {
    if (b == 0) throw std::domain_error("Division by zero");
    if (b == -1) return 0;  // INT32_MIN % -1 overflows in C++
    return a % b;
}

std::string FloatToUtf8(double value, TFloatText kind) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    // 15 digits as the general format writes them. For a number that is read back, unless they read
    // back as another Double: then the shortest digits that give the same bits, never more than 17.
    constexpr int kPrecision = 15;
    constexpr int kExactPrecision = 17;
    char buf[40];
    const char* end = nullptr;
    if (kind == TFloatText::ftExact && std::fabs(value) >= std::numeric_limits<double>::min()) {
        // A normal Double lies within a tenth of a 15-digit step of its shortest digits: where those
        // are 15 or fewer, they are its 15 digits rounded, and where they are more, 15 digits do not
        // read back. So the shortest digits are what the two steps below give, in one conversion and
        // without reading back (most of a large JSON answer's time). Below the normal range a step of
        // the Double is coarser, and 15 digits may read back where fewer would: the two steps stay.
        end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    } else {
        end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kPrecision - 1).ptr;
        double back = 0;
        if (kind == TFloatText::ftExact && (std::from_chars(buf, end, back).ec != std::errc() || back != value))
            end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    }
    // buf: [-]d.dddddddddddddde[+-]XX
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[kExactPrecision];
    int count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    ++p;
    const bool negativeExponent = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    int exponent = 0;
    std::from_chars(p, end, exponent);
    if (negativeExponent) exponent = -exponent;
    while (count > 1 && digits[count - 1] == '0') --count;
    char out[48];
    char* o = out;
    if (negative) *o++ = '-';
    const auto append = [&o](const char* from, int n) {
        std::memcpy(o, from, static_cast<size_t>(n));
        o += n;
    };
    const auto zeros = [&o](int n) {
        std::memset(o, '0', static_cast<size_t>(n));
        o += n;
    };
    // The platform's general format: fixed while the point lies within 15 digits and the value is
    // not below 1E-4, scientific otherwise; 17 digits keep those bounds.
    const int point = exponent + 1;
    if (point > kPrecision || point < -3) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            append(digits + 1, count - 1);
        }
        *o++ = 'E';
        o = std::to_chars(o, out + sizeof out, exponent).ptr;
    } else if (point <= 0) {
        *o++ = '0';
        *o++ = '.';
        zeros(-point);
        append(digits, count);
    } else if (point >= count) {
        append(digits, count);
        zeros(point - count);
    } else {
        append(digits, point);
        *o++ = '.';
        append(digits + point, count - point);
    }
    return std::string(out, o);
}

TString FloatToStr(double value, TFloatText kind) { return Utf8ToStr(FloatToUtf8(value, kind)); }

TString IntToStr(int64_t value) { return Utf8ToStr(std::to_string(value)); }

TString IntToStrPadded(int64_t value, size_t width) {
    TString text = IntToStr(value);
    if (text.size() < width) text.insert(0, width - text.size(), u'0');
    return text;
}

// ---- Collation of printable ASCII ---------------------------------------------------------

namespace {

bool IsPrintableAscii(char16_t c) { return c >= 0x20 && c <= 0x7E; }

bool IsPrintableAscii(TStringView text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return IsPrintableAscii(c); });
}

// Names are nearly always printable ASCII, and the collator orders such texts by their characters'
// primary weights in turn, a shorter text first: each of these characters is one collation element
// of its own with the common secondary weight, none of them starts a contraction of ASCII alone,
// and neither case nor digit runs count at this strength. So a rank per character, taken from the
// collator itself, orders them as it does at a fraction of the cost. The conditions are checked
// against the collator once; where one does not hold, every text goes to the collator.
struct TAsciiCollation {
    bool Usable = false;
    // By code unit: the place of the character's primary weight among those of the printable
    // ASCII characters, from 1 (cases share theirs); 0 outside them.
    std::array<uint8_t, 128> Rank{};
};

bool AsciiCollationHolds(const icu::Collator& collator) {
    UErrorCode status = U_ZERO_ERROR;
    if (collator.getAttribute(UCOL_ALTERNATE_HANDLING, status) != UCOL_NON_IGNORABLE ||
        collator.getAttribute(UCOL_CASE_LEVEL, status) != UCOL_OFF ||
        collator.getAttribute(UCOL_NUMERIC_COLLATION, status) != UCOL_OFF ||
        collator.getStrength() != icu::Collator::SECONDARY || U_FAILURE(status))
        return false;
    icu::UnicodeSet contractions, expansions;
    ucol_getContractionsAndExpansions(collator.toUCollator(), contractions.toUSet(), expansions.toUSet(), true,
                                      &status);
    if (U_FAILURE(status)) return false;
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        if (expansions.contains(c)) return false;
    for (icu::UnicodeSetIterator it(contractions); it.next();) {
        if (!it.isString()) continue;
        const icu::UnicodeString& text = it.getString();
        if (IsPrintableAscii(TStringView(text.getBuffer(), static_cast<size_t>(text.length())))) return false;
    }
    // A sort key of one level is its primary weights, 01, its secondary weights and 00: every
    // character must have a primary weight and all the same secondary one.
    std::string common;
    for (char16_t c = 0x20; c <= 0x7E; ++c) {
        uint8_t key[64];
        const int32_t length = collator.getSortKey(&c, 1, key, sizeof key);
        if (length <= 0 || length > static_cast<int32_t>(sizeof key)) return false;
        const std::string bytes(reinterpret_cast<const char*>(key), static_cast<size_t>(length));
        const size_t separator = bytes.find('\x01');
        if (separator == 0 || separator == std::string::npos) return false;
        if (c == 0x20) common = bytes.substr(separator);
        if (bytes.substr(separator) != common) return false;
    }
    return true;
}

TAsciiCollation MakeAsciiCollation() {
    TAsciiCollation table;
    const icu::Collator& collator = TextCollator();
    if (!AsciiCollationHolds(collator)) return table;
    std::array<char16_t, 0x7F - 0x20> chars;
    for (size_t i = 0; i < chars.size(); ++i) chars[i] = static_cast<char16_t>(0x20 + i);
    const auto compare = [&](char16_t a, char16_t b) {
        UErrorCode status = U_ZERO_ERROR;
        return collator.compare(&a, 1, &b, 1, status);
    };
    std::sort(chars.begin(), chars.end(), [&](char16_t a, char16_t b) { return compare(a, b) == UCOL_LESS; });
    uint8_t rank = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (i == 0 || compare(chars[i - 1], chars[i]) != UCOL_EQUAL) ++rank;
        table.Rank[chars[i]] = rank;
    }
    table.Usable = true;
    return table;
}

const TAsciiCollation& AsciiCollation() {
    static const TAsciiCollation table = MakeAsciiCollation();
    return table;
}

int AsciiCompareText(const TAsciiCollation& table, TStringView a, TStringView b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        const int difference = int(table.Rank[a[i]]) - int(table.Rank[b[i]]);
        if (difference != 0) return difference < 0 ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The ordinal comparison of the upper-cased texts, which breaks the collation's ties.
int CompareUpper(TStringView a, TStringView b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] >= 0x80 || b[i] >= 0x80) {
            const int o = StrUpper(a).compare(StrUpper(b));
            return o < 0 ? -1 : (o > 0 ? 1 : 0);
        }
        const char16_t x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // Units past the common part map to units of their own: the length decides.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

constexpr uint64_t kHashBasis = 14695981039346656037ull;
constexpr uint64_t kHashPrime = 1099511628211ull;

// FNV-1a over the code units, then mixed so that every bit of the result depends on every unit:
// indexes take their slot from the high bits.
uint64_t FinishHash(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

uint64_t HashUnits(TStringView text) {
    uint64_t h = kHashBasis;
    for (char16_t c : text) h = (h ^ c) * kHashPrime;
    return FinishHash(h);
}

}  // namespace

// ---- Case mapping and comparison -----------------------------------------------------------

// The ASCII units, most of every text, are mapped inline.
TString StrUpper(TStringView text) {
    return MapCase(text, UpperOf, [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; });
}
TString StrLower(TStringView text) {
    return MapCase(text, LowerOf, [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; });
}

char16_t CharUpper(char16_t ch) {
    if (IsHighSurrogate(ch) || IsLowSurrogate(ch)) return ch;
    UChar32 m = UpperOf(ch);
    return m < 0x10000 ? static_cast<char16_t>(m) : ch;
}

int StrCompareText(TStringView a, TStringView b) {
    const TAsciiCollation& ascii = AsciiCollation();
    if (ascii.Usable && IsPrintableAscii(a) && IsPrintableAscii(b)) return AsciiCompareText(ascii, a, b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = TextCollator().compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), status);
    if (U_FAILURE(status)) return StrUpper(a).compare(StrUpper(b));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

int StrCompareKey(TStringView a, TStringView b) {
    const int r = StrCompareText(a, b);
    return r != 0 ? r : CompareUpper(a, b);
}

// Each key is kept as its first eight bytes in one number and the rest in a shared buffer, so most
// comparisons of the sort compare two numbers. Printable ASCII texts take their ranks as key when
// all of them are such; otherwise every text takes the collator's sort key. Neither kind holds a
// zero byte, so a key padded with zeros still orders before every longer key it starts.
std::vector<size_t> StrSortKeyOrder(const std::vector<TStringView>& texts) {
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto byCompare = [&] {
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const int r = StrCompareKey(texts[a], texts[b]);
            return r != 0 ? r < 0 : a < b;
        });
        return order;
    };
    if (texts.size() < 2) return order;
    if (texts.size() > UINT32_MAX) return byCompare();

    struct TEntry {
        uint64_t Prefix;
        size_t Tail;
        uint32_t Length;
        uint32_t Index;
    };
    std::vector<TEntry> entries(texts.size());
    std::vector<uint8_t> tails;
    std::vector<uint8_t> key(64);
    const TAsciiCollation& ascii = AsciiCollation();
    // Ranks are tried first, and the collator's keys made from the start at the first text that
    // is not printable ASCII: one pass over the texts in the common case.
    bool ranks = ascii.Usable;
    const icu::Collator& collator = TextCollator();
    for (size_t i = 0; i < texts.size();) {
        const TStringView text = texts[i];
        size_t length = text.size();
        if (ranks && !IsPrintableAscii(text)) {
            ranks = false;
            tails.clear();
            i = 0;
            continue;
        }
        if (ranks) {
            if (key.size() < length) key.resize(length);
            for (size_t k = 0; k < length; ++k) key[k] = ascii.Rank[text[k]];
        } else {
            int32_t made = collator.getSortKey(text.data(), static_cast<int32_t>(text.size()), key.data(),
                                               static_cast<int32_t>(key.size()));
            if (made > static_cast<int32_t>(key.size())) {
                key.resize(static_cast<size_t>(made));
                made = collator.getSortKey(text.data(), static_cast<int32_t>(text.size()), key.data(),
                                           static_cast<int32_t>(key.size()));
            }
            if (made <= 0 || made > static_cast<int32_t>(key.size())) return byCompare();
            length = static_cast<size_t>(made) - 1;  // without its closing zero
        }
        if (length > UINT32_MAX) return byCompare();
        uint64_t prefix = 0;
        for (size_t k = 0; k < 8; ++k) prefix = (prefix << 8) | (k < length ? key[k] : 0);
        entries[i] = {prefix, tails.size(), static_cast<uint32_t>(length), static_cast<uint32_t>(i)};
        if (length > 8) tails.insert(tails.end(), key.begin() + 8, key.begin() + static_cast<std::ptrdiff_t>(length));
        ++i;
    }
    const auto less = [&](const TEntry& a, const TEntry& b) {
        if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
        const size_t common = std::min(a.Length, b.Length);
        if (common > 8) {
            const int r = std::memcmp(tails.data() + a.Tail, tails.data() + b.Tail, common - 8);
            if (r != 0) return r < 0;
        }
        if (a.Length != b.Length) return a.Length < b.Length;
        // Equal keys: the collation sees the texts as equal, and StrCompareKey's tie-break decides.
        const int o = CompareUpper(texts[a.Index], texts[b.Index]);
        return o != 0 ? o < 0 : a.Index < b.Index;
    };
    // Files are often written in name order already, and then a check is all the sort there is.
    if (!std::is_sorted(entries.begin(), entries.end(), less)) std::sort(entries.begin(), entries.end(), less);
    for (size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].Index;
    return order;
}

// ---- Characters and cleaning ---------------------------------------------------------------

bool StrCharInSet(char16_t ch, const TCharSet& set) { return set.Contains(ch); }

int StrCountChar(char16_t ch, TStringView text) {
    int n = 0;
    for (char16_t c : text) n += c == ch;
    return n;
}

TString StrTrim(TStringView text) { return TString(TrimView(text)); }

TString StrUpperTrim(TStringView text) { return StrUpper(TrimView(text)); }

void StrUpperTrimAppend(TStringView text, TString& out) {
    const TStringView trimmed = TrimView(text);
    if (std::all_of(trimmed.begin(), trimmed.end(), [](char16_t c) { return c < 0x80; })) {
        const size_t start = out.size();
        out.append(trimmed);
        for (size_t i = start; i < out.size(); ++i) out[i] = AsciiUpper(out[i]);
        return;
    }
    out.append(StrUpper(trimmed));
}

// An ASCII unit of a text is the same unit of its key upper-cased, whatever else the text holds.
uint64_t StrUpperTrimHash(TStringView text) {
    const TStringView trimmed = TrimView(text);
    uint64_t h = kHashBasis;
    for (char16_t c : trimmed) {
        if (c >= 0x80) return HashUnits(StrUpper(trimmed));
        h = (h ^ AsciiUpper(c)) * kHashPrime;
    }
    return FinishHash(h);
}

bool StrUpperTrimEquals(TStringView text, TStringView key) {
    const TStringView trimmed = TrimView(text);
    if (trimmed.size() != key.size()) return false;
    for (size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] >= 0x80) return StrUpper(trimmed) == key;
        if (AsciiUpper(trimmed[i]) != key[i]) return false;
    }
    return true;
}

TString StrUpperAlnum(TStringView text) {
    TString out;
    out.reserve(text.size());
    for (char16_t c : text) {
        c = AsciiUpper(c);
        if (IsAsciiUpperAlnum(c)) out.push_back(c);
    }
    return out;
}

TString StrIdentChars(TStringView text) {
    TString out;
    for (char16_t c : text)
        if (IsAsciiUpperAlnum(c) || c == '_' || (c >= 'a' && c <= 'z')) out.push_back(c);
    return out;
}

TString StrRemoveControl(TStringView text) {
    TString out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c >= 32) out.push_back(c);
    return out;
}

TString StrRemoveLineBreaks(TStringView text) {
    TString out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

TString StrLineBreaksToBlank(TStringView text) {
    TString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out.push_back(' ');
            ++i;
        } else if (c != '\r' && c != '\n') {
            out.push_back(c);
        }
    }
    return out;
}

TString StrLowerFirst(TStringView text) {
    if (text.empty()) return TString();
    TString out(text);
    TString first = StrLower(text.substr(0, 1));
    out[0] = first[0];
    return out;
}

TString StrLowerHyphen(TStringView text) {
    TString out = StrLower(text);
    for (char16_t& c : out)
        if (c == ' ') c = '-';
    return out;
}

TString StrMinusFirst(TStringView text) {
    if (!text.empty() && text.back() == '-') return u"-" + TString(text.substr(0, text.size() - 1));
    return TString(text);
}

TString StrAlignRight(TStringView text, int width, char16_t fill) {
    if (width < 0) width = 0;
    const size_t w = static_cast<size_t>(width);
    if (text.size() > w) return TString(text.substr(text.size() - w));
    return TString(w - text.size(), fill) + TString(text);
}

TString StrBracket(TStringView text) { return u"[" + TString(text) + u"]"; }

TString StrQuote(TStringView text) {
    TString out = u"\"";
    for (char16_t c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

bool StrEndsWithEllipsis(TStringView text) { return text.size() >= 3 && text.substr(text.size() - 3) == u"..."; }

TString StrEllipsis(TStringView text) {
    if (StrEndsWithEllipsis(text)) return TString(text);
    return TString(text) + u"...";
}

// ---- Comparisons ---------------------------------------------------------------------------

bool StrSame(TStringView a, TStringView b) { return SameUpper(TrimView(a), TrimView(b)); }

bool StrSameAny(TStringView text, const TStringList& array) {
    for (const TString& s : array)
        if (StrSame(text, s)) return true;
    return false;
}

bool StrSameNoTrim(TStringView a, TStringView b) { return SameUpper(a, b); }
bool StrDiffers(TStringView a, TStringView b) { return !SameUpper(a, b); }
bool StrGreater(TStringView a, TStringView b) { return StrCompareText(a, b) > 0; }
bool StrGreaterEqual(TStringView a, TStringView b) { return StrCompareText(a, b) >= 0; }
bool StrLess(TStringView a, TStringView b) { return StrCompareText(a, b) < 0; }
bool StrLessEqual(TStringView a, TStringView b) { return StrCompareText(a, b) <= 0; }
bool StrContains(TStringView sub, TStringView text) { return StrFindText(sub, text) > 0; }
bool StrNotContains(TStringView sub, TStringView text) { return StrFindText(sub, text) == 0; }

bool StrStarts(TStringView prefix, TStringView text) {
    return !prefix.empty() && prefix.size() <= text.size() && SameUpper(prefix, text.substr(0, prefix.size()));
}

bool StrStartsAny(const TStringList& prefixes, TStringView text) {
    for (const TString& p : prefixes)
        if (StrStarts(p, text)) return true;
    return false;
}

bool StrEnds(TStringView suffix, TStringView text) {
    return text.size() >= suffix.size() && SameUpper(suffix, text.substr(text.size() - suffix.size()));
}

bool StrAt(TStringView sub, TStringView text, int index) {
    if (index < 1) return false;
    const size_t start = static_cast<size_t>(index) - 1;
    if (start + sub.size() > text.size()) return false;
    return SameUpper(sub, text.substr(start, sub.size()));
}

bool StrIsBoolean(TStringView text) {
    bool b;
    return StrTryBoolean(text, b);
}

bool StrTryInteger(TStringView text, int32_t& value) {
    // The run time's strict conversion: leading blanks, a sign, decimal digits or a hexadecimal
    // number after "$" or "0x", and nothing after.
    value = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16, ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16, i += 2;
    }
    if (i >= text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        int d;
        if (IsAsciiDigit(c)) {
            d = c - '0';
        } else if (base == 16 && AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'F') {
            d = AsciiUpper(c) - 'A' + 10;
        } else {
            return false;
        }
        v = v * base + d;
        if (v > int64_t(1) << 32) return false;
    }
    if (negative) v = -v;
    if (base == 16 && !negative && v <= 0xFFFFFFFFLL && v > INT32_MAX) v -= int64_t(1) << 32;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool StrIsInteger(TStringView text) {
    int32_t v;
    return StrTryInteger(text, v);
}

namespace {

enum class TNumberRead { nrNumber, nrNotFinite, nrNoNumber };

// Strict reading in the fixed format: optional blanks around, a sign, digits with at most one "."
// and at least one digit, an optional exponent; no thousands separators. A text that has that form
// but lies beyond the largest Double, and the words NAN, INF and INFINITY (any case, with a sign),
// read as not finite; a value too small for any Double but 0 reads as no number, as always.
// The common plain decimal, digits with a point between them and at most 15 digits in all, read
// without the general way: its digits as a whole number are exact in a Double, and so is the power
// of ten it is divided by, so the one division rounds the value as the general reading does.
bool ReadPlainDecimal(TStringView text, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t whole = 0;
    size_t digits = 0;
    size_t point = TStringView::npos;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsAsciiDigit(c)) {
            whole = whole * 10 + static_cast<uint64_t>(c - '0');
            ++digits;
        } else if (c == '.' && point == TStringView::npos && digits > 0) {
            point = digits;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 15 || point == digits) return false;
    const size_t fraction = point == TStringView::npos ? 0 : digits - point;
    const double magnitude = static_cast<double>(whole) / kPowers[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

TNumberRead ReadNumber(TStringView text, double& value) {
    value = 0;
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (ReadPlainDecimal(text.substr(b, e - b), value)) return TNumberRead::nrNumber;
    std::string ascii;
    ascii.reserve(e - b);
    size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') ascii.push_back('-');
        ++i;
    }
    const TStringView word = text.substr(i, e - i);
    if (!word.empty() && !IsAsciiDigit(word[0]) && word[0] != '.' && word.size() <= 8) {
        char16_t upper[8];
        for (size_t k = 0; k < word.size(); ++k) upper[k] = AsciiUpper(word[k]);
        const TStringView key(upper, word.size());
        if (key == u"NAN" || key == u"INF" || key == u"INFINITY") return TNumberRead::nrNotFinite;
    }
    // The decimal magnitude of the first significant digit, less the exponent: whether a value out
    // of range is too large or too small.
    int64_t magnitude = 0;
    bool digits = false, point = false, significant = false;
    for (; i < e; ++i) {
        char16_t c = text[i];
        if (IsAsciiDigit(c)) {
            digits = true;
            if (c != '0') significant = true;
            if (!point && significant) ++magnitude;
            if (point && !significant) --magnitude;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        ascii.push_back(static_cast<char>(c));
    }
    if (!digits) return TNumberRead::nrNoNumber;
    // Past this, an exponent only grows; the bound keeps the count from overflowing.
    constexpr int64_t kExponentBound = int64_t{1} << 40;
    int64_t exponent = 0;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        ascii.push_back('e');
        ++i;
        bool negative = false;
        if (i < e && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ascii.push_back(static_cast<char>(text[i++]));
        }
        bool expDigits = false;
        for (; i < e && IsAsciiDigit(text[i]); ++i) {
            ascii.push_back(static_cast<char>(text[i]));
            if (exponent < kExponentBound) exponent = exponent * 10 + (text[i] - '0');
            expDigits = true;
        }
        if (!expDigits) return TNumberRead::nrNoNumber;
        if (negative) exponent = -exponent;
    }
    if (i != e) return TNumberRead::nrNoNumber;
    double v = 0;
    auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (ec == std::errc::result_out_of_range && ptr == ascii.data() + ascii.size())
        return magnitude + exponent > 0 ? TNumberRead::nrNotFinite : TNumberRead::nrNoNumber;
    if (ec != std::errc() || ptr != ascii.data() + ascii.size()) return TNumberRead::nrNoNumber;
    if (!std::isfinite(v)) return TNumberRead::nrNotFinite;
    value = v;
    return TNumberRead::nrNumber;
}

}  // namespace

bool StrTryNumber(TStringView text, double& value) { return ReadNumber(text, value) == TNumberRead::nrNumber; }

bool StrIsNotFinite(TStringView text) {
    double value = 0;
    return ReadNumber(text, value) == TNumberRead::nrNotFinite;
}

bool StrIsNumber(TStringView text) {
    double v;
    return StrTryNumber(text, v);
}

// ---- Other results -------------------------------------------------------------------------

int StrFindText(TStringView sub, TStringView text) {
    if (sub.empty() || sub.size() > text.size()) return 0;
    TString s = StrUpper(sub), t = StrUpper(text);
    size_t pos = TTextSearch(s).Find(t);
    return pos == TString::npos ? 0 : static_cast<int>(pos) + 1;
}

int StrIndex(TStringView text, const TStringList& array) {
    for (size_t i = 0; i < array.size(); ++i)
        if (SameUpper(text, array[i])) return static_cast<int>(i);
    return -1;
}

TString StrBool(bool b) { return b ? u"True" : u"False"; }

bool StrTryBoolean(TStringView text, bool& b) {
    TStringView t = TrimView(text);
    b = false;
    for (auto w : kTrueWords)
        if (SameUpper(t, w)) return b = true;
    for (auto w : kFalseWords)
        if (SameUpper(t, w)) return true;
    return false;
}

bool StrToBoolean(TStringView text) {
    bool b;
    StrTryBoolean(text, b);
    return b;
}

bool StrToBooleanDef(TStringView text, bool def) {
    bool b;
    return StrTryBoolean(text, b) ? b : def;
}

TString StrBooleanUpper(TStringView text) { return StrToBoolean(text) ? u"TRUE" : u"FALSE"; }

TString StrKeyName(TStringView line) {
    size_t eq = line.find(u'=');
    return StrUpperAlnum(eq == TStringView::npos ? line : line.substr(0, eq));
}

TString StrValuePart(TStringView line) {
    size_t eq = line.find(u'=');
    return eq == TStringView::npos ? TString() : TString(line.substr(eq + 1));
}

TString StrReplaceName(TStringView line, TStringView name) { return TString(name) + u"=" + StrValuePart(line); }

TString StrReplaceAllText(TStringView text, TStringView pattern, TStringView replacement) {
    TString out;
    StrReplaceAllTextWithin(text, pattern, replacement, TString::npos, out);
    return out;
}

bool StrReplaceAllTextWithin(TStringView text, TStringView pattern, TStringView replacement, size_t maxLength,
                             TString& result) {
    result.clear();
    if (pattern.empty() || pattern.size() > text.size()) {
        if (text.size() > maxLength) return false;
        result = text;
        return true;
    }
    const TString upperText = StrUpper(text), upperPattern = StrUpper(pattern);
    const TTextSearch search(upperPattern);
    size_t count = 0;
    for (size_t pos = search.Find(upperText); pos != TString::npos; pos = search.Find(upperText, pos + pattern.size()))
        ++count;
    // Each occurrence adds at most the replacement's length to what remains of the text.
    const size_t kept = text.size() - count * pattern.size();
    if (kept > maxLength || (!replacement.empty() && count > (maxLength - kept) / replacement.size())) return false;
    result.reserve(kept + count * replacement.size());
    size_t from = 0;
    for (size_t pos; (pos = search.Find(upperText, from)) != TString::npos; from = pos + pattern.size()) {
        result.append(text.substr(from, pos - from));
        result.append(replacement);
    }
    result.append(text.substr(from));
    return true;
}

int32_t StrHash(TStringView text) {
    uint32_t h = 5381;
    for (char16_t c : text) h = h * 33 + c;
    return static_cast<int32_t>(h);
}

TString StrHashText(TStringView text) { return IntToStr(StrHash(text)); }

uint32_t StrHashBucket(TStringView text, uint32_t count) {
    return count == 0 ? 0 : static_cast<uint32_t>(StrHash(text)) % count;
}

TString NewGuidId() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("No random bytes for a GUID");
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return HexDigits(b, sizeof b);
}

TString NewGuidText() {
    TString id = NewGuidId();
    return u"{" + id.substr(0, 8) + u"-" + id.substr(8, 4) + u"-" + id.substr(12, 4) + u"-" + id.substr(16, 4) + u"-" +
           id.substr(20) + u"}";
}

TString NewNumericId() {
    TString id = NewGuidId();
    for (char16_t& c : id)
        if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>('0' + (c - 'A') % 10);
    return id;
}

// ---- Lists ---------------------------------------------------------------------------------

namespace {

void SplitImpl(TStringView text, TStringList& list, TStringView separator, bool trim, bool removeControl,
               bool skipEmpty, bool quoted) {
    list.clear();
    if (text.empty() || separator.empty()) return;
    const TString upperText = StrUpper(text), upperSep = StrUpper(separator);
    // Where the separator starts, found once for the whole text: compared at every place, a long
    // separator that almost matches everywhere takes the text's length times its own.
    std::vector<bool> separatorAt;
    TTextSearch(upperSep).FindAll(upperText, separatorAt);
    TString part;
    bool inQuotes = false;
    auto finish = [&] {
        TString p = FinishPart(std::move(part), trim, removeControl);
        if (!(p.empty() && skipEmpty)) list.push_back(std::move(p));
        part.clear();
    };
    for (size_t i = 0; i < text.size();) {
        char16_t c = text[i];
        if (quoted && c == '"') {
            if (!inQuotes) {
                inQuotes = true;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                part.push_back('"');
                ++i;
            } else {
                inQuotes = false;
            }
            ++i;
            continue;
        }
        if (!inQuotes && separatorAt[i]) {
            finish();
            i += upperSep.size();
            continue;
        }
        part.push_back(c);
        ++i;
    }
    if (!part.empty()) finish();
}

}  // namespace

void StrSplitEx(TStringView text, TStringList& list, TStringView separator, bool trim, bool removeControl,
                bool skipEmpty) {
    SplitImpl(text, list, separator, trim, removeControl, skipEmpty, false);
}

void StrSplit(TStringView text, TStringList& list, TStringView separator, bool trim) {
    StrSplitEx(text, list, separator, trim, false, false);
}

void StrSplitTab(TStringView text, TStringList& list) { StrSplitEx(text, list, u"\t", false, false, false); }

void StrSplitLines(TStringView text, TStringList& lines) {
    lines.clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
}

void StrSplitQuoted(TStringView text, TStringList& list, TStringView separator, bool trim, bool removeControl,
                    bool skipEmpty) {
    SplitImpl(text, list, separator, trim, removeControl, skipEmpty, true);
}

TString StrJoin(const TStringList& list, TStringView separator, bool trim, bool removeControl, bool skipEmpty) {
    TString out;
    bool first = true;
    for (const TString& line : list) {
        TString l = FinishPart(line, trim, removeControl);
        if (l.empty() && skipEmpty) continue;
        if (!first) out += separator;
        out += l;
        first = false;
    }
    return out;
}

void StrInsertLines(TStringList& target, size_t index, const TStringList& source) {
    if (index > target.size()) index = target.size();
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(index), source.begin(), source.end());
}

void StrAssignText(TStringList& target, const TStringList& source) {
    if (&target != &source) target = source;
}

namespace {

uint32_t RegexFlags(TStringView options) {
    if (TrimView(options).empty()) return PCRE2_MULTILINE | PCRE2_DOTALL | PCRE2_EXTENDED;
    static const struct {
        std::u16string_view Name;
        uint32_t Flag;
    } kOptions[] = {{u"CaseLess", PCRE2_CASELESS},
                    {u"MultiLine", PCRE2_MULTILINE},
                    {u"SingleLine", PCRE2_DOTALL},
                    {u"Extended", PCRE2_EXTENDED},
                    {u"Anchored", PCRE2_ANCHORED},
                    {u"UnGreedy", PCRE2_UNGREEDY},
                    {u"NoAutoCapture", PCRE2_NO_AUTO_CAPTURE}};
    uint32_t flags = 0;
    for (const auto& o : kOptions)
        if (StrContains(o.Name, options)) flags |= o.Flag;
    return flags;
}

// The engine's own limits let one match of a pattern that backtracks without end, such as
// "(a+)+$" on a short text it does not match, run for a tenth of a second; the limits here end it
// after a few milliseconds instead. They grow with the subject, so that a pattern that only has to
// walk a long text, once or twice per character, still matches it.
uint32_t RegexLimit(size_t subject, uint32_t floor, uint32_t perUnit) {
    constexpr uint64_t kCeiling = 10000000;  // the engine's own default
    return static_cast<uint32_t>(
        std::min<uint64_t>(kCeiling, std::max<uint64_t>(floor, (static_cast<uint64_t>(subject) + 1) * perUnit)));
}

// The pattern with a callout where each try of a match begins, after the settings a pattern may
// start with ("(*UTF)", "(*LIMIT_MATCH=10)"), which must stay first. A callout matches nothing.
TString StoppablePattern(TStringView pattern) {
    size_t at = 0;
    while (at + 1 < pattern.size() && pattern[at] == u'(' && pattern[at + 1] == u'*') {
        const size_t close = pattern.find(u')', at);
        if (close == TStringView::npos) break;
        const TStringView name = pattern.substr(at + 2, close - at - 2);
        if (!std::all_of(name.begin(), name.end(), [](char16_t c) {
                return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'=';
            }))
            break;
        at = close + 1;
    }
    return TString(pattern.substr(0, at)) + u"(?C)" + TString(pattern.substr(at));
}

// The callout of a stoppable pattern: a negative answer ends the search.
int AskStop(pcre2_callout_block*, void* stop) {
    try {
        return (*static_cast<const std::function<bool()>*>(stop))() ? PCRE2_ERROR_CALLOUT : 0;
    } catch (...) {
        return PCRE2_ERROR_CALLOUT;
    }
}

pcre2_code* CompileRegex(TStringView pattern, uint32_t flags) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error, &offset, nullptr);
}

}  // namespace

TStrRegex::~TStrRegex() { pcre2_code_free(static_cast<pcre2_code*>(FCode)); }

bool TStrRegex::Compile(TStringView pattern, TStringView options, bool stoppable) {
    pcre2_code_free(static_cast<pcre2_code*>(FCode));
    const uint32_t flags = RegexFlags(options);
    FCode = stoppable ? CompileRegex(StoppablePattern(pattern), flags) : nullptr;
    FStoppable = FCode != nullptr;
    if (!FCode) FCode = CompileRegex(pattern, flags);
    FGroups = 0;
    if (FCode) pcre2_pattern_info(static_cast<const pcre2_code*>(FCode), PCRE2_INFO_CAPTURECOUNT, &FGroups);
    return FCode != nullptr;
}

const size_t* TStrRegex::Match(TStringView subject, const std::function<bool()>* stop) const {
    const auto* code = static_cast<const pcre2_code*>(FCode);
    if (!code) return nullptr;
    // One match block and one match context per thread, the block grown to the largest pattern
    // met, so a match allocates nothing.
    struct TMatchData {
        pcre2_match_data* Data = nullptr;
        pcre2_match_context* Context = nullptr;
        uint32_t Pairs = 0;
        ~TMatchData() {
            pcre2_match_data_free(Data);
            pcre2_match_context_free(Context);
        }
    };
    thread_local TMatchData match;
    if (match.Pairs < FGroups + 1) {
        pcre2_match_data_free(match.Data);
        match.Pairs = std::max<uint32_t>(FGroups + 1, 16);
        match.Data = pcre2_match_data_create(match.Pairs, nullptr);
        if (!match.Data) {
            match.Pairs = 0;
            return nullptr;
        }
    }
    if (!match.Context && !(match.Context = pcre2_match_context_create(nullptr))) return nullptr;
    pcre2_set_match_limit(match.Context, RegexLimit(subject.size(), kRegexMatchLimit, 10));
    pcre2_set_depth_limit(match.Context, RegexLimit(subject.size(), kRegexDepthLimit, 2));
    // The context is the thread's: a search without a question must not ask an earlier one.
    const bool asking = stop != nullptr && FStoppable;
    pcre2_set_callout(match.Context, asking ? &AskStop : nullptr,
                      asking ? const_cast<std::function<bool()>*>(stop) : nullptr);
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, match.Data,
                               match.Context);
    if (rc < 0) return nullptr;
    static_assert(sizeof(PCRE2_SIZE) == sizeof(size_t));
    return pcre2_get_ovector_pointer(match.Data);
}

bool TStrRegex::Groups(TStringView subject, TStringList& list, const std::function<bool()>* stop) const {
    list.clear();
    const size_t* ov = Match(subject, stop);
    if (!ov) return false;
    // Up to the last group that took part; the ones inside it that did not give empty lines.
    uint32_t last = FGroups;
    while (last > 0 && ov[2 * last] == PCRE2_UNSET) --last;
    for (uint32_t g = 0; g <= last; ++g) {
        if (ov[2 * g] == PCRE2_UNSET || ov[2 * g + 1] < ov[2 * g])
            list.emplace_back();
        else
            list.emplace_back(subject.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]));
    }
    return true;
}

bool TStrRegex::Group(TStringView subject, uint32_t group, TString& text) const {
    const size_t* ov = Match(subject);
    if (!ov || group > FGroups || ov[2 * group] == PCRE2_UNSET || ov[2 * group + 1] < ov[2 * group])
        text.clear();
    else
        text.assign(subject.substr(ov[2 * group], ov[2 * group + 1] - ov[2 * group]));
    return ov != nullptr;
}

bool StrRegexGroups(TStringView subject, TStringView pattern, TStringView options, TStringList& list) {
    list.clear();
    TStrRegex regex;
    return regex.Compile(pattern, options) && regex.Groups(subject, list);
}

// ---- HTML character references ------------------------------------------------------------

TString HtmlDecode(TStringView text) {
    static const struct {
        std::u16string_view Name;
        char16_t Ch;
    } kNamed[] = {{u"amp", u'&'},   {u"lt", u'<'},   {u"gt", u'>'},      {u"quot", u'"'},    {u"apos", u'\''},
                  {u"nbsp", 0xA0},  {u"copy", 0xA9}, {u"reg", 0xAE},     {u"euro", 0x20AC},  {u"auml", 0xE4},
                  {u"ouml", 0xF6},  {u"uuml", 0xFC}, {u"Auml", 0xC4},    {u"Ouml", 0xD6},    {u"Uuml", 0xDC},
                  {u"szlig", 0xDF}, {u"deg", 0xB0},  {u"ndash", 0x2013}, {u"mdash", 0x2014}, {u"hellip", 0x2026}};
    TString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out.push_back(text[i]);
            continue;
        }
        size_t semi = text.find(u';', i + 1);
        if (semi == TStringView::npos || semi - i > 12) {
            out.push_back('&');
            continue;
        }
        TStringView ref = text.substr(i + 1, semi - i - 1);
        bool done = false;
        if (ref.size() >= 2 && ref[0] == '#') {
            char32_t cp = 0;
            bool hex = ref[1] == 'x' || ref[1] == 'X';
            size_t k = hex ? 2 : 1;
            bool ok = k < ref.size();
            for (; ok && k < ref.size(); ++k) {
                char16_t c = ref[k];
                int d = IsAsciiDigit(c)                                         ? c - '0'
                        : (hex && AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'F') ? AsciiUpper(c) - 'A' + 10
                                                                                : -1;
                if (d < 0) ok = false;
                cp = cp * (hex ? 16 : 10) + d;
                if (cp > 0x10FFFF) ok = false;
            }
            if (ok && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0) {
                AppendCodePoint(out, cp);
                done = true;
            }
        } else {
            for (const auto& n : kNamed)
                if (ref == n.Name) {
                    out.push_back(n.Ch);
                    done = true;
                    break;
                }
        }
        if (done)
            i = semi;
        else
            out.push_back('&');
    }
    return out;
}

}  // namespace molvex
