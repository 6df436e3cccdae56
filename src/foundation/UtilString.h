#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/TypeString.h"

namespace molvex {

// ---- UTF-8 at the edges -------------------------------------------------------------------
// Invalid UTF-8 becomes U+FFFD on the way in; a lone surrogate becomes U+FFFD on the way out.
TString Utf8ToStr(std::string_view text);
std::string StrToUtf8(TStringView text);
// Convenience for ASCII/UTF-8 literals in code ("OK", "Error: ...").
inline TString Str(std::string_view utf8) { return Utf8ToStr(utf8); }
// The longest head of a UTF-8 text with at most maxBytes bytes that ends where a character does (a
// text that fits, whole), so that a part of a large text can be converted without the rest.
std::string_view Utf8Head(std::string_view text, size_t maxBytes);

// ---- Numbers -------------------------------------------------------------------------------
double SafeDivide(double a, double b);
double SafeDivideDef(double a, double b, double def);
double SafePercent(double a, double b);
double IntToDouble(int32_t i);
int32_t IntMod(int32_t a, int32_t b);

// What a number's text is for. ftExact: a stored number that is read back (answers, the stream,
// exports, object files), which must give back the same Double. ftPeople: a text made for people
// by the visual and script conversions, whose functions promise 15 digits.
enum class TFloatText { ftExact, ftPeople };

// The one writer of numbers in the fixed format: general format with at most 15 significant
// digits, "." as decimal separator, exponent as "1E20" / "1E-6". In ftExact, a value those 15
// digits would not give back exactly gets the shortest text that does ("0.30000000000000004",
// "1.7976931348623157E308"), in the same style. Both zeros write "0". Not finite: "NAN", "INF",
// "-INF", which no reader takes as a number.
TString FloatToStr(double value, TFloatText kind = TFloatText::ftExact);
std::string FloatToUtf8(double value, TFloatText kind = TFloatText::ftExact);
TString IntToStr(int64_t value);
// The decimal text with leading zeros up to width.
TString IntToStrPadded(int64_t value, size_t width);

// ---- Case mapping and comparison -----------------------------------------------------------
// Simple (one code point to one code point) case mapping, root locale: lengths never change.
TString StrUpper(TStringView text);
TString StrLower(TStringView text);
char16_t CharUpper(char16_t ch);
// Locale ordering ignoring case (collator at secondary strength): <0, 0, >0.
int StrCompareText(TStringView a, TStringView b);
// The ordering used by sorted name indexes: the collation, ties broken ordinally on the
// upper-cased text, so only equal keys compare equal.
int StrCompareKey(TStringView a, TStringView b);
// The positions of the texts in StrCompareKey's order. Each text gets its collation sort key once,
// so a large list sorts without a collation per comparison.
std::vector<size_t> StrSortKeyOrder(const std::vector<TStringView>& texts);

// ---- Characters and cleaning ---------------------------------------------------------------
// A 256-bit set of code units below 256.
struct TCharSet {
    uint64_t Bits[4] = {0, 0, 0, 0};
    constexpr TCharSet() = default;
    constexpr TCharSet(std::string_view chars) {
        for (unsigned char c : chars) Bits[c >> 6] |= uint64_t(1) << (c & 63);
    }
    constexpr bool Contains(char16_t ch) const { return ch < 256 && (Bits[ch >> 6] >> (ch & 63)) & 1; }
};

bool StrCharInSet(char16_t ch, const TCharSet& set);
int StrCountChar(char16_t ch, TStringView text);
TString StrTrim(TStringView text);
// The same part of the text without copying it.
inline TStringView StrTrimView(TStringView text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] <= u' ') ++b;
    while (e > b && text[e - 1] <= u' ') --e;
    return text.substr(b, e - b);
}
TString StrUpperTrim(TStringView text);
// The same appended to out, for an index that keeps many keys in one text.
void StrUpperTrimAppend(TStringView text, TString& out);
// A 64-bit hash of the StrUpperTrim key of a text, and whether a text has a given key: both work
// without making the key for ASCII text, so a name lookup costs no allocation.
uint64_t StrUpperTrimHash(TStringView text);
bool StrUpperTrimEquals(TStringView text, TStringView key);
TString StrUpperAlnum(TStringView text);
TString StrIdentChars(TStringView text);
TString StrRemoveControl(TStringView text);
TString StrRemoveLineBreaks(TStringView text);
TString StrLineBreaksToBlank(TStringView text);
TString StrLowerFirst(TStringView text);
TString StrLowerHyphen(TStringView text);
TString StrMinusFirst(TStringView text);
TString StrAlignRight(TStringView text, int width, char16_t fill);
TString StrBracket(TStringView text);
TString StrQuote(TStringView text);
TString StrEllipsis(TStringView text);
bool StrEndsWithEllipsis(TStringView text);

// ---- Comparisons (all ignore case) ---------------------------------------------------------
bool StrSame(TStringView a, TStringView b);
bool StrSameAny(TStringView text, const TStringList& array);
bool StrSameNoTrim(TStringView a, TStringView b);
bool StrDiffers(TStringView a, TStringView b);
bool StrGreater(TStringView a, TStringView b);
bool StrGreaterEqual(TStringView a, TStringView b);
bool StrLess(TStringView a, TStringView b);
bool StrLessEqual(TStringView a, TStringView b);
bool StrContains(TStringView sub, TStringView text);
bool StrNotContains(TStringView sub, TStringView text);
bool StrStarts(TStringView prefix, TStringView text);
bool StrStartsAny(const TStringList& prefixes, TStringView text);
bool StrEnds(TStringView suffix, TStringView text);
bool StrAt(TStringView sub, TStringView text, int index);
bool StrIsBoolean(TStringView text);
bool StrIsInteger(TStringView text);
bool StrIsNumber(TStringView text);

// ---- Other results -------------------------------------------------------------------------
// Positions count from 1; 0 is "not found"; an empty search text is never found.
int StrFindText(TStringView sub, TStringView text);
int StrIndex(TStringView text, const TStringList& array);
TString StrBool(bool b);
bool StrTryBoolean(TStringView text, bool& b);
bool StrToBoolean(TStringView text);
bool StrToBooleanDef(TStringView text, bool def);
TString StrBooleanUpper(TStringView text);
bool StrTryNumber(TStringView text, double& value);
// Whether a text StrTryNumber refuses names a number that is not finite: NAN, INF or INFINITY in any
// case and with a sign, or a number in the fixed format beyond the largest Double ("1E400").
bool StrIsNotFinite(TStringView text);
bool StrTryInteger(TStringView text, int32_t& value);
TString StrKeyName(TStringView line);
TString StrValuePart(TStringView line);
TString StrReplaceName(TStringView line, TStringView name);
// Every occurrence of the pattern, compared ignoring case, replaced; an empty pattern changes nothing.
TString StrReplaceAllText(TStringView text, TStringView pattern, TStringView replacement);
// The same, with the result's length counted before it is built: false, and nothing built, when
// it would be longer than maxLength.
bool StrReplaceAllTextWithin(TStringView text, TStringView pattern, TStringView replacement, size_t maxLength,
                             TString& result);
int32_t StrHash(TStringView text);
TString StrHashText(TStringView text);
uint32_t StrHashBucket(TStringView text, uint32_t count);
TString NewGuidText();
TString NewGuidId();
TString NewNumericId();

// ---- Lists ---------------------------------------------------------------------------------
void StrSplitEx(TStringView text, TStringList& list, TStringView separator, bool trim, bool removeControl,
                bool skipEmpty);
void StrSplit(TStringView text, TStringList& list, TStringView separator, bool trim);
void StrSplitTab(TStringView text, TStringList& list);
// Lines ending at CR LF, CR or LF; a last line without a break is a line.
void StrSplitLines(TStringView text, TStringList& lines);
void StrSplitQuoted(TStringView text, TStringList& list, TStringView separator, bool trim, bool removeControl,
                    bool skipEmpty);
TString StrJoin(const TStringList& list, TStringView separator, bool trim, bool removeControl, bool skipEmpty);
void StrInsertLines(TStringList& target, size_t index, const TStringList& source);
void StrAssignText(TStringList& target, const TStringList& source);
bool StrRegexGroups(TStringView subject, TStringView pattern, TStringView options, TStringList& list);

// The least a match may spend, in the engine's backtracking steps and nesting depth, however short
// its subject: a longer subject may spend more, in proportion. A match that would need more fails
// as one that finds nothing.
constexpr uint32_t kRegexMatchLimit = 100000;
constexpr uint32_t kRegexDepthLimit = 10000;

// A regular expression compiled once for many subjects. Options as StrRegexGroups takes them.
class TStrRegex {
public:
    TStrRegex() = default;
    ~TStrRegex();
    TStrRegex(const TStrRegex&) = delete;
    TStrRegex& operator=(const TStrRegex&) = delete;

    // False when the pattern does not compile. A stoppable pattern lets Groups ask whether to give
    // up at every place of the subject a match is tried from: the limits above bound one try, but a
    // pattern whose every try walks the rest of a long subject ("a*b") takes the square of its
    // length. Should the question not compile before the pattern, the pattern is compiled as it is.
    bool Compile(TStringView pattern, TStringView options, bool stoppable = false);
    // The match (group 0) and each capture group of the first match in the subject, up to the last
    // group that took part (one inside it that did not gives an empty text); false, with the list
    // empty, when there is none or the limits above stopped the search. With stop, a stoppable
    // pattern asks it before each try, and true ends the search as one that found nothing; it must
    // not throw. Safe to call from several threads at once.
    bool Groups(TStringView subject, TStringList& list, const std::function<bool()>* stop = nullptr) const;
    // Only the one group of the first match into text, which keeps its buffer: empty when there is
    // no match, the group does not exist or did not take part. Whether there was a match.
    bool Group(TStringView subject, uint32_t group, TString& text) const;

private:
    // The first match into the thread's match block; its offsets, or nullptr when there is none.
    const size_t* Match(TStringView subject, const std::function<bool()>* stop = nullptr) const;

    void* FCode = nullptr;
    uint32_t FGroups = 0;  // capture groups of the pattern
    bool FStoppable = false;
};

// ---- HTML character references ------------------------------------------------------------
// Numeric (&#N; &#xH;) and the common named references; unknown ones stay as they are.
TString HtmlDecode(TStringView text);

}  // namespace molvex
