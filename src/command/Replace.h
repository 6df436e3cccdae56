#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TextHashList.h"
#include "foundation/TypeString.h"

namespace molvex {

class THttpCommandStrings;

struct TReplaceItem {
    TString Old;
    TString New;

    bool operator==(const TReplaceItem&) const = default;
};
using TReplaceItemArray = std::vector<TReplaceItem>;

// A table of text replacements, old text to new text. The sorted list serves duplicate checks and
// listing; Replace, called once per imported value or command line, goes through the hash.
class TReplace {
public:
    TReplace();

    void Clear();
    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    // Two empty texts when the index is out of range.
    TReplaceItem GetItem(int32_t index) const;

    // Nothing when both texts are equal, or when the old text is there already (ignoring case):
    // the first pair added for a text wins.
    void Add(TStringView oldText, TStringView newText);
    // The pair's index, or the insertion point when absent.
    bool Find(TStringView oldText, int32_t& index) const;
    // The new text of the pair whose old text equals this one trimmed and ignoring case; the text
    // unchanged when there is none.
    TString Replace(TStringView oldText) const;

    // Adds the entries of a list in the form [old].[new],[old2].[new2]; an empty value adds
    // nothing. An entry of other than two parts stops it with "Invalid replace.", the entries
    // before it staying added.
    bool Parse(THttpCommandStrings& output, TStringView replace);
    // Adds the lines of a text file (its path on the server), each split at the first separator
    // into old and new text, untrimmed; lines without the separator are skipped. The separator is
    // "=" when its value is empty, and the coding comes from the file's byte order mark when its
    // value is empty. name is the file as answers show it.
    bool LoadFile(THttpCommandStrings& output, TStringView file, TStringView name, TStringView separatorValue,
                  TStringView codingValue);

private:
    TReplaceItemArray FList;
    TTextHashList FHash;
};
using TReplaceArray = std::vector<TReplace>;

}  // namespace molvex
