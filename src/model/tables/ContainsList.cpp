/*
 * Fills a list of item texts from a comma list or a text file and answers whether a text is in it.
 * Parse and LoadFile both hand their entries to Add, which stores each in two forms: FList the
 * spelling, FHash the upper-cased, trimmed text that Holds looks up. Neither method clears the
 * list first, so successive calls accumulate.
 */
#include "model/tables/ContainsList.h"

#include <optional>

#include "command/UtilImportExport.h"
#include "foundation/FileSystem.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TextReader.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/tables/UtilTableText.h"

namespace molvex {

bool TContainsList::TCaseLess::operator()(const TString& a, const TString& b) const {
    return StrUpper(a) < StrUpper(b);
}

void TContainsList::Clear() {
    FList.clear();
    FHash.clear();
}

void TContainsList::Add(TStringView text) {
    TString entry(text);
    // FList compares without case, so "abc" after "ABC" changes nothing and the first spelling
    // stays.
    if (FList.contains(entry)) return;
    FHash.insert(StrUpperTrim(entry));
    FList.insert(std::move(entry));
}

bool TContainsList::Holds(TStringView text) const { return FHash.contains(StrUpperTrim(text)); }

bool TContainsList::Parse(THttpCommandStrings& output, TStringView text) {
    if (text.empty()) return true;
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& entry : entries) {
        if (entry.size() != 1) {
            output.Error(FKind == TKind::ckContains ? u"Invalid contains." : u"Invalid skip.");
            return false;
        }
        Add(entry[0]);
    }
    return true;
}

bool TContainsList::LoadFile(THttpCommandStrings& output, const TString& path, TStringView name,
                             TStringView codingValue) {
    const TString codingWord = StrUpperTrim(codingValue);
    // The file is tested before the coding word, so a missing file is the error reported when both
    // are wrong.
    if (!FileSystem().FileExists(path)) {
        output.Error(u"Replace file not found.");
        output.Value(u"File", name);
        return false;
    }
    std::optional<TTextEncoding> coding;
    if (!codingWord.empty() && !ParseCoding(output, codingWord, coding)) return false;
    TTextReader reader(ImportMaxLineLength());
    if (!OpenTableImportFile(output, reader, path, coding, name)) return false;
    TString line;
    while (reader.ReadLine(line)) Add(line);
    // Lines added before a read error stay in the list.
    return TableImportFileRead(output, reader, name);
}

}  // namespace molvex
