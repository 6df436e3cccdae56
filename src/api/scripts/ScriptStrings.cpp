/*
 * Holds a script's lines and keeps FBytes in step with them, so that the run's shared budget knows
 * what the list occupies. Edits of single lines go through Put, InsertAt and Erase. Whole texts
 * are measured first, split into a local list and handed to Assign. While FSorted is set, the
 * lines must stay in StrCompareText order, because Find searches them by halving; this is why the
 * setters by index do nothing then and Insert throws.
 */
#include "api/scripts/ScriptStrings.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <numeric>
#include <string>

#include "foundation/FileSystem.h"
#include "foundation/TextSearch.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilEncoding.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "script/ScriptEngine.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

// An empty list has no valid index, so a caller may read FLines[index] straight after a true
// answer.
bool ValidIndex(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// The reason PCRE gives for a pattern it refuses, for the script's error.
TString RegexError(TStringView pattern, TStringView options) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    // The options only change what a pattern means, not whether it compiles, with one exception
    // (extended mode ignores blanks); the test asks PCRE with the options the list used.
    uint32_t flags = PCRE2_EXTENDED;
    // Blank options keep extended mode on.
    if (!StrTrim(options).empty() && !StrContains(u"Extended", options)) flags = 0;
    // Compiled a second time only to learn the error code and its place. The length is passed
    // along, so the pattern needs no closing zero.
    pcre2_code* code16 =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &code, &offset, nullptr);
    // PCRE takes the pattern here, so it has no reason to give; the compiled code must still be
    // freed.
    if (code16) {
        pcre2_code_free(code16);
        return u"Invalid regular expression.";
    }
    PCRE2_UCHAR buffer[256];
    // The result is a length without the closing zero, or negative when PCRE knows no such code or
    // the buffer is too small.
    const int length = pcre2_get_error_message(code, buffer, 256);
    if (length <= 0) return u"Invalid regular expression.";
    // The offset counts UTF-16 units from 0: the pattern "a(" fails at offset 2, after its last
    // character.
    return TString(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(length)) + u" at offset " +
           IntToStr(static_cast<int64_t>(offset));
}

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// How often the separator occurs in the text, ignoring case and not overlapping: a split at it
// makes at most one part more.
size_t CountSeparators(TStringView text, TStringView separator) {
    // An empty separator has to leave here, since the loop below would never move past its hit.
    if (separator.empty() || separator.size() > text.size()) return 0;
    const TString upperText = StrUpper(text), upperSeparator = StrUpper(separator);
    const TTextSearch search(upperSeparator);
    size_t count = 0;
    // Each search resumes behind the last hit: "aaaa" holds "aa" at 0 and 2, which counts as 2,
    // not 3.
    for (size_t at = search.Find(upperText); at != TString::npos;
         at = search.Find(upperText, at + upperSeparator.size()))
        ++count;
    return count;
}

}  // namespace

// Without a budget the list still counts its bytes but is never refused.
TScriptStrings::TScriptStrings(std::shared_ptr<TScriptBudget> budget) : FBudget(std::move(budget)) {}

TScriptStrings::~TScriptStrings() { Release(FBytes); }

// Throws before FBytes grows, so callers that charge ahead of a change keep count and lines in
// agreement when refused.
void TScriptStrings::Charge(size_t bytes) {
    if (FBudget && !FBudget->Charge(bytes)) throw TScriptLimit{TScriptStop::stMemory};
    FBytes += bytes;
}

void TScriptStrings::Release(size_t bytes) {
    // Keeps FBytes from wrapping below 0 and the budget from getting back more than this list
    // took.
    bytes = std::min(bytes, FBytes);
    if (FBudget) FBudget->Release(bytes);
    FBytes -= bytes;
}

// Only asks; nothing is reserved, so the real Charge must still follow for what the list keeps.
void TScriptStrings::CheckFits(size_t bytes) const {
    if (FBudget && !FBudget->Fits(bytes)) throw TScriptLimit{TScriptStop::stMemory};
}

void TScriptStrings::CheckSplit(TStringView text, size_t breaks) const {
    // Two breaks make three lines at most: with a TString of 32 bytes, a text of 10 characters
    // needs 3 * 32 + 10 * 2 = 116 bytes. The separators are counted in as text, which errs on the
    // high side.
    const size_t bytes = (breaks + 1) * sizeof(TString) + text.size() * sizeof(char16_t);
    // The lines held now give their bytes back as the new ones come.
    CheckFits(bytes > FBytes ? bytes - FBytes : 0);
}

// For "ab" and "c" with a separator of 2 characters the sum is 4 + 3 = 7, and 5 without the
// trailing one.
size_t TScriptStrings::JoinedLength(size_t separatorLength, bool trailing) const {
    size_t length = 0;
    for (const TString& line : FLines) length += line.size() + separatorLength;
    // An empty list must skip the subtraction, or the unsigned length would wrap.
    if (!FLines.empty() && !trailing) length -= separatorLength;
    return length;
}

// Growth is charged before the line is replaced and shrinkage given back after it, so a refusal
// leaves the old line. The index must be valid already.
void TScriptStrings::Put(size_t index, TString line) {
    const size_t added = LineBytes(line), removed = LineBytes(FLines[index]);
    if (added > removed) Charge(added - removed);
    FLines[index] = std::move(line);
    if (removed > added) Release(removed - added);
}

void TScriptStrings::InsertAt(size_t index, TString line) {
    Charge(LineBytes(line));
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void TScriptStrings::Erase(size_t index) {
    // Measured first, because the line is gone after the erase.
    const size_t bytes = LineBytes(FLines[index]);
    FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(index));
    Release(bytes);
}

void TScriptStrings::Assign(TStringList lines) {
    size_t bytes = 0;
    for (const TString& line : lines) bytes += LineBytes(line);
    // The old lines give back their bytes before the new ones are charged; otherwise both would
    // have to fit at once.
    Clear();
    Charge(bytes);
    FLines = std::move(lines);
    // The new lines come in the order of their source, which Find could not search.
    if (FSorted) Sort();
}

// Without an equal line, index becomes the place where it belongs. Looking for "e" in "b", "d",
// "f": "d" is smaller, so low is 2; "f" is greater, so high is 2; the result is false with index
// 2.
bool TScriptStrings::Find(TStringView line, size_t& index) const {
    size_t low = 0, high = FLines.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int compare = StrCompareText(FLines[middle], line);
        if (compare == 0) {
            index = middle;
            return true;
        }
        if (compare < 0)
            low = middle + 1;
        else
            high = middle;
    }
    index = low;
    return false;
}

TString TScriptStrings::Line(int32_t index) const {
    return ValidIndex(index, FLines.size()) ? FLines[index] : TString();
}

void TScriptStrings::SetLine(int32_t index, TString value) {
    // A new text at an old place could break the order Find depends on.
    if (FSorted || !ValidIndex(index, FLines.size())) return;
    Put(static_cast<size_t>(index), std::move(value));
}

void TScriptStrings::SetSorted(bool value) {
    // Sorted before the flag is set: if the stop check throws, the list stays unsorted by flag as
    // well as by content.
    if (value && !FSorted) Sort();
    FSorted = value;
}

TString TScriptStrings::Text() const {
    // The same length that the loop below produces, so one reservation is enough. "a" and "b" with
    // the default settings give 6 characters, 12 bytes.
    const size_t length = JoinedLength(FLineBreak.size(), FTrailingLineBreak);
    CheckFits(length * sizeof(char16_t));
    TString text;
    text.reserve(length);
    for (size_t i = 0; i < FLines.size(); ++i) {
        text += FLines[i];
        if (i + 1 < FLines.size() || FTrailingLineBreak) text += FLineBreak;
    }
    return text;
}

void TScriptStrings::SplitText(TStringView text, TStringList& lines) const {
    lines.clear();
    // An empty LineBreak is handled here too, as a search for it would never advance.
    if (FLineBreak == u"\r\n" || FLineBreak.empty()) {
        StrSplitLines(text, lines);
        return;
    }
    const TTextSearch search(FLineBreak);
    size_t start = 0;
    for (size_t at = search.Find(text); at != TStringView::npos; at = search.Find(text, start)) {
        lines.emplace_back(text.substr(start, at - start));
        start = at + FLineBreak.size();
    }
    // A break at the very end opens no further line: with LineBreak "|", the text "a||b|" gives
    // "a", "" and "b".
    if (start < text.size()) lines.emplace_back(text.substr(start));
}

void TScriptStrings::SetText(TStringView text) {
    // Each carriage return and each line feed ends a line at most.
    const bool lineBreaks = FLineBreak == u"\r\n" || FLineBreak.empty();
    // A CR LF pair counts twice: "a", CR LF, "b" is measured as three lines though it gives two.
    CheckSplit(text, lineBreaks ? static_cast<size_t>(std::count_if(text.begin(), text.end(), IsLineBreak))
                                : CountSeparators(text, FLineBreak));
    TStringList lines;
    SplitText(text, lines);
    Assign(std::move(lines));
}

TString TScriptStrings::ValueFromIndex(int32_t index) const {
    return ValidIndex(index, FLines.size()) ? StrValuePart(FLines[index]) : TString();
}

void TScriptStrings::SetValueFromIndex(int32_t index, TStringView value) {
    if (FSorted || !ValidIndex(index, FLines.size())) return;
    if (value.empty()) {
        Erase(static_cast<size_t>(index));
        return;
    }
    const TString& line = FLines[index];
    // The first "=" ends the name: "a=b=c" set to "x" becomes "a=x". A line without "=" is taken
    // whole as the name, so "a" becomes "a=x" too.
    const size_t equals = line.find(u'=');
    TString name = equals == TString::npos ? line : line.substr(0, equals);
    Put(static_cast<size_t>(index), name + u"=" + TString(value));
}

TString TScriptStrings::Values(TStringView name) const {
    const int32_t index = IndexOfName(name);
    return index < 0 ? TString() : StrValuePart(FLines[index]);
}

void TScriptStrings::SetValues(TStringView name, TStringView value) {
    if (FSorted) return;
    const int32_t index = IndexOfName(name);
    if (index < 0) {
        // An empty value for an unknown name asks to delete what is not there, so nothing is
        // added.
        if (!value.empty()) Add(TString(name) + u"=" + TString(value));
        return;
    }
    // The rewritten line takes the caller's spelling: "color=Red" set through "Color" to "Blue"
    // becomes "Color=Blue".
    if (value.empty())
        Erase(static_cast<size_t>(index));
    else
        Put(static_cast<size_t>(index), TString(name) + u"=" + TString(value));
}

int32_t TScriptStrings::Add(TString line) {
    size_t index = FLines.size();
    // Find leaves index at the equal line, which is then returned, or at the place to insert; an
    // unsorted list keeps the count and appends.
    if (FSorted && Find(line, index)) return static_cast<int32_t>(index);
    InsertAt(index, std::move(line));
    return static_cast<int32_t>(index);
}

void TScriptStrings::AddLines(const TStringList& lines) {
    if (!FSorted) {
        for (const TString& line : lines) Add(line);
        return;
    }
    // Added one by one, each line would move every line after its place.
    const std::vector<size_t> order = SortedOrder(lines);
    TStringList added;
    size_t bytes = 0;
    // Equal lines are neighbours in this order, so a look at the previous one finds repeats, and
    // Find those already held. With "b" held, the lines "c", "B", "a", "A" add only "a" and "c".
    for (size_t k = 0; k < order.size(); ++k) {
        const TString& line = lines[order[k]];
        size_t held = 0;
        if ((k > 0 && StrCompareText(lines[order[k - 1]], line) == 0) || Find(line, held)) continue;
        bytes += LineBytes(line);
        added.push_back(line);
    }
    // Charged as a whole while FLines is still untouched, so a refusal adds none of them.
    Charge(bytes);
    const size_t middle = FLines.size();
    FLines.reserve(middle + added.size());
    std::move(added.begin(), added.end(), std::back_inserter(FLines));
    // Both halves are in order by now, the held lines and the added ones, as the merge requires.
    std::inplace_merge(FLines.begin(), FLines.begin() + static_cast<std::ptrdiff_t>(middle), FLines.end(),
                       [](const TString& a, const TString& b) { return StrCompareText(a, b) < 0; });
}

// Empties only the lines; Sorted, LineBreak and TrailingLineBreak keep their values.
void TScriptStrings::Clear() {
    FLines.clear();
    Release(FBytes);
}

void TScriptStrings::Delete(int32_t index) {
    if (ValidIndex(index, FLines.size())) Erase(static_cast<size_t>(index));
}

void TScriptStrings::Insert(int32_t index, TString line) {
    if (FSorted) throw EScriptError(u"Operation not allowed on sorted list");
    // In a list of 3 lines, -5 becomes 0 and 9 becomes 3.
    const size_t at = static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(FLines.size())));
    InsertAt(at, std::move(line));
}

int32_t TScriptStrings::IndexOf(TStringView line) const {
    for (size_t i = 0; i < FLines.size(); ++i)
        if (StrCompareText(FLines[i], line) == 0) return static_cast<int32_t>(i);
    return -1;
}

int32_t TScriptStrings::IndexOfName(TStringView name) const {
    for (size_t i = 0; i < FLines.size(); ++i) {
        const size_t equals = FLines[i].find(u'=');
        // A line without "=" has no name, not even an empty one, while "=x" is found by the name
        // "".
        if (equals == TString::npos) continue;
        if (StrCompareText(TStringView(FLines[i]).substr(0, equals), name) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

TString TScriptStrings::KeyNames(int32_t index) const {
    if (!ValidIndex(index, FLines.size())) return {};
    const TString& line = FLines[index];
    // Without "=" find gives npos, and substr then returns the whole line.
    return line.substr(0, line.find(u'='));
}

TString TScriptStrings::Names(int32_t index) const {
    if (!ValidIndex(index, FLines.size())) return {};
    const TString& line = FLines[index];
    const size_t equals = line.find(u'=');
    return equals == TString::npos ? TString() : line.substr(0, equals);
}

void TScriptStrings::CheckStop(size_t& calls) const {
    // The caller owns the counter, so each sort starts from 0 and asks at comparison 256, 512 and
    // so on; a shorter sort never asks.
    if (FStopCheck && ++calls % kCheckInterval == 0) FStopCheck();
}

std::vector<size_t> TScriptStrings::SortedOrder(const TStringList& lines) const {
    std::vector<size_t> order(lines.size());
    std::iota(order.begin(), order.end(), size_t{0});
    size_t calls = 0;
    // Only the local numbers move, so an exception from CheckStop may leave at any comparison.
    // Equal lines keep their given order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        CheckStop(calls);
        return StrCompareText(lines[a], lines[b]) < 0;
    });
    return order;
}

// The places are sorted, not the lines, so that a sort cut off by the stop check leaves them as
// they were; then each line moves once, cycle by cycle, to its place.
void TScriptStrings::Sort() {
    std::vector<size_t> order = SortedOrder(FLines);
    // order[i] tells where the line for place i stands now. For "c", "a", "b" it is 1, 2, 0: "c"
    // is held, "a" moves to 0, "b" to 1, and "c" lands in 2.
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == i) continue;
        TString held = std::move(FLines[i]);
        size_t j = i;
        while (order[j] != i) {
            const size_t next = order[j];
            FLines[j] = std::move(FLines[next]);
            // Marks the place as settled, so the outer loop skips it instead of walking the cycle
            // again.
            order[j] = j;
            j = next;
        }
        FLines[j] = std::move(held);
        order[j] = j;
    }
}

void TScriptStrings::FromString(TStringView text, TStringView separator, bool trim, bool adjust, bool deleteEmpty) {
    CheckSplit(text, CountSeparators(text, separator));
    TStringList lines;
    StrSplitEx(text, lines, separator, trim, adjust, deleteEmpty);
    Assign(std::move(lines));
}

void TScriptStrings::FromQuotedString(TStringView text, TStringView separator, bool trim, bool adjust,
                                      bool deleteEmpty) {
    // CountSeparators knows nothing of quotes; a separator inside them just raises the estimate.
    CheckSplit(text, CountSeparators(text, separator));
    TStringList lines;
    StrSplitQuoted(text, lines, separator, trim, adjust, deleteEmpty);
    Assign(std::move(lines));
}

bool TScriptStrings::FromRegEx(TStringView text, TStringView pattern, TStringView options) {
    // Done first, so text and pattern must not be views into this list's own lines.
    Clear();
    TStrRegex regex;
    if (!regex.Compile(pattern, options, static_cast<bool>(FStopCheck)))
        throw EScriptError(RegexError(pattern, options));
    // The engine's limits bound each try, not the tries: every place of a long text may start one
    // that walks the rest of it. The stop check is asked before each; what it throws waits until
    // the engine has returned.
    std::exception_ptr stopped;
    const std::function<bool()> stop = [&] {
        try {
            FStopCheck();
        } catch (...) {
            stopped = std::current_exception();
        }
        return stopped != nullptr;
    };
    TStringList lines;
    // Without a stop check no question is passed, since calling an empty std::function would
    // throw.
    const bool found = regex.Groups(text, lines, FStopCheck ? &stop : nullptr);
    // Comes before the look at found, or a halted run would pass for one without a match.
    if (stopped) std::rethrow_exception(stopped);
    if (!found) return false;
    Assign(std::move(lines));
    return true;
}

void TScriptStrings::FromAttributeString(TStringView text) {
    // Each entry between commas may make a line.
    CheckSplit(text, static_cast<size_t>(std::count(text.begin(), text.end(), u',')));
    TStringList lines;
    AttributeTextToStrings(text, lines);
    Assign(std::move(lines));
}

TString TScriptStrings::ToString(TStringView separator, bool trim, bool adjust, bool deleteEmpty) const {
    // Trimmed or skipped lines make it shorter, never longer.
    CheckFits(JoinedLength(separator.size(), false) * sizeof(char16_t));
    return StrJoin(FLines, separator, trim, adjust, deleteEmpty);
}

bool TScriptStrings::ReadFile(TStringView path, std::optional<TTextEncoding> encoding, TStringList& lines) {
    // A file whose encoding cannot be told counts as unreadable.
    if (!encoding) encoding = FileEncoding(path);
    if (!encoding) return false;
    TString error;
    std::unique_ptr<TReadableFile> file = FileSystem().NewReadableFile(path, error);
    if (!file) return false;
    // The bytes and their text are held while the file is read: both count against the budget
    // until the lines take their place.
    std::string bytes;
    size_t charged = 0;
    // Gives the bytes back on every way out, exceptions included. It refers to charged, which must
    // therefore be declared before it.
    struct TRelease {
        TScriptStrings& Owner;
        size_t& Bytes;
        ~TRelease() { Owner.Release(Bytes); }
    } release{*this, charged};
    char buffer[65536];
    for (;;) {
        size_t got = 0;
        if (!file->Read(buffer, sizeof buffer, got, error)) return false;
        if (got == 0) break;
        // Each byte counts once for itself and twice for the UTF-16 character it may become, so a
        // full buffer charges 196608. charged grows only afterwards, so a refused block is not
        // given back.
        Charge(got * 3);
        charged += got * 3;
        bytes.append(buffer, got);
    }
    // These lines are not charged yet; the caller does that through Assign or AddLines, after the
    // reading charge has ended.
    SplitText(DecodeText(bytes, *encoding), lines);
    return true;
}

void TScriptStrings::AddFromFile(TStringView path, std::optional<TTextEncoding> encoding) {
    TStringList lines;
    if (!ReadFile(path, encoding, lines)) return;
    AddLines(lines);
}

void TScriptStrings::LoadFromFile(TStringView path, std::optional<TTextEncoding> encoding) {
    // A folder is treated like a missing file and empties the list; a file that exists but cannot
    // be read keeps the lines.
    if (!FileSystem().FileExists(path) || DirectoryExists(path)) {
        Clear();
        return;
    }
    TStringList lines;
    if (!ReadFile(path, encoding, lines)) return;
    Assign(std::move(lines));
}

bool TScriptStrings::SaveToFile(TStringView path, std::optional<TTextEncoding> encoding) const {
    TString error;
    // The reason for a failure is dropped; the caller learns only that it failed.
    return FileAreaReplace(path, FileBytes(encoding), error);
}

std::string TScriptStrings::FileBytes(std::optional<TTextEncoding> encoding) const {
    // Text applies LineBreak and TrailingLineBreak to the file as well, and throws TScriptLimit
    // when the joined text would not fit the budget.
    return EncodeText(Text(), encoding.value_or(TTextEncoding::teUtf8), true);
}

}  // namespace molvex
