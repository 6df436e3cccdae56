/*
 * Keeps pairs of old and new text in two containers: a list sorted by StrCompareKey, which finds
 * duplicates and gives insertion points, and a hash that answers Replace. Parse and LoadFile turn
 * a parameter or a file into pairs and hand each one to Add, the one place where both containers
 * grow, so they stay in step. Neither empties the table first, so several sources add up. When one
 * fails, it has written the error to output and the pairs added before it remain.
 */
#include "command/Replace.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "command/DataCommand.h"
#include "command/UtilImportExport.h"
#include "foundation/TextReader.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr int32_t kReplaceHashSize = 32768;

// Whether the file exists as something other than a directory.
bool ReplaceFileExists(const TString& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // status follows links, and with the error code a failed query gives a result rather than an
    // exception; a missing file then simply does not exist.
    const fs::file_status status = fs::status(fs::path(StrToUtf8(path)), error);
    return fs::exists(status) && !fs::is_directory(status);
}

}  // namespace

// Most tables stay empty (every "Run Command" makes one), so the buckets are made with the first
// pair.
TReplace::TReplace() = default;

void TReplace::Clear() {
    FList.clear();
    FHash.Clear();
}

TReplaceItem TReplace::GetItem(int32_t index) const {
    // Tested before the cast below, which would turn -1 into a huge unsigned index.
    if (index < 0 || index >= Count()) return {};
    return FList[static_cast<size_t>(index)];
}

bool TReplace::Find(TStringView oldText, int32_t& index) const {
    // A sorted index searched for identity: the collation with its ordinal tie-break, so that only
    // texts equal but for case are one entry.
    int32_t low = 0;
    // Signed on purpose: an empty list gives -1, the loop does not run and index becomes 0.
    int32_t high = Count() - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const int c = StrCompareKey(FList[static_cast<size_t>(middle)].Old, oldText);
        if (c == 0) {
            index = middle;
            return true;
        }
        if (c < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // low now stands at the first greater entry. With A, C, E and a search for D: C is less, so
    // low is 2; E is greater, so high is 1; index is 2, between C and E.
    index = low;
    return false;
}

void TReplace::Add(TStringView oldText, TStringView newText) {
    // An exact comparison, so a pair that changes only the case is kept. A skipped pair leaves no
    // entry, and a later pair for the same old text can still be added.
    if (oldText == newText) return;
    int32_t index;
    if (Find(oldText, index)) return;
    if (FHash.BucketCount() < kReplaceHashSize) FHash.Init(kReplaceHashSize);
    FList.insert(FList.begin() + index, TReplaceItem{TString(oldText), TString(newText)});
    FHash.InsertName(oldText, newText);
}

TString TReplace::Replace(TStringView oldText) const {
    TString newText;
    // A table that never got a pair has never had its hash set up, so the list is asked first.
    if (FList.empty() || !FHash.FindText(oldText, newText)) return TString(oldText);
    return newText;
}

bool TReplace::Parse(THttpCommandStrings& output, TStringView replace) {
    if (replace.empty()) return true;
    TStringArrayArray entries;
    ParseSplitList(replace, entries);
    for (const TStringArray& entry : entries) {
        if (entry.size() != 2) {
            output.Error(u"Invalid replace.");
            return false;
        }
        Add(entry[0], entry[1]);
    }
    return true;
}

bool TReplace::LoadFile(THttpCommandStrings& output, TStringView file, TStringView name, TStringView separatorValue,
                        TStringView codingValue) {
    const TString separatorWord = StrUpperTrim(separatorValue);
    const TString codingWord = StrUpperTrim(codingValue);
    const TString path = FileToSlash(file);
    if (!ReplaceFileExists(path)) {
        output.Error(u"Replace file not found.");
        output.Value(u"File", name);
        return false;
    }
    char16_t separator = u'=';
    if (!separatorWord.empty() && !ParseReplaceSeparator(output, separatorWord, separator)) return false;
    std::optional<TTextEncoding> coding;
    if (codingWord.empty()) {
        coding = FileEncoding(path);
    } else if (!ParseCoding(output, codingWord, coding)) {
        return false;
    }

    TTextReader reader(ImportMaxLineLength());
    // Cleared so that a failed Open does not report a value left by an earlier call; EIO serves
    // when Open fails without setting one.
    errno = 0;
    if (!reader.Open(path, coding)) {
        const int error = errno != 0 ? errno : EIO;
        output.Error(u"Reading file.");
        output.Value(u"File", name);
        output.Value(u"Message", Utf8ToStr(std::generic_category().message(error)));
        return false;
    }
    TString line;
    while (reader.ReadLine(line)) {
        // Only the first separator splits: "a=b=c" turns a into "b=c", and "a=" turns a into an
        // empty text.
        const size_t position = line.find(separator);
        if (position == TString::npos) continue;
        Add(TStringView(line).substr(0, position), TStringView(line).substr(position + 1));
    }
    // The loop ends alike at the end of the file, at an overlong line and at a read error, so the
    // last two are asked for afterwards.
    if (LineTooLong(output, reader, name)) return false;
    if (reader.Failed()) {
        output.Error(u"Reading file.");
        output.Value(u"File", name);
        return false;
    }
    return true;
}

}  // namespace molvex
