#pragma once

#include <cstdint>
#include <set>
#include <unordered_set>

#include "foundation/TypeString.h"

namespace molvex {

class THttpCommandStrings;

// A list of item texts of one dimension that an import line must carry there (contains) or that
// drop the line (skip). Texts match when equal after upper-casing and trimming, so a check is one
// hash lookup whatever the list's size; the entries as added are kept apart, sorted ignoring case,
// for Count and listing.
class TContainsList {
public:
    enum class TKind : uint8_t { ckContains, ckSkip };

    explicit TContainsList(TKind kind) : FKind(kind) {}

    TKind Kind() const { return FKind; }
    // The entries as added: texts that differ in their blanks only are two entries and one match.
    size_t Count() const { return FList.size(); }
    bool Empty() const { return FList.empty(); }
    void Clear();
    void Add(TStringView text);
    bool Holds(TStringView text) const;
    // An empty contains list takes every text; an empty skip list holds none.
    bool CheckContains(TStringView text) const { return FList.empty() || Holds(text); }
    bool CheckSkip(TStringView text) const { return !FList.empty() && Holds(text); }

    // Entries of a comma list, each of one part ([item],[item2]); an entry of more parts stops it
    // with "Invalid contains." or "Invalid skip.", the entries before it staying added.
    bool Parse(THttpCommandStrings& output, TStringView text);
    // Every line of a text file at path, as read, blank lines too; name is the file as answers
    // show it. "Replace file not found." with File when it is not there, the coding word's error,
    // "Reading file." with File (and Message when it does not open).
    bool LoadFile(THttpCommandStrings& output, const TString& path, TStringView name, TStringView codingValue);

private:
    struct TCaseLess {
        bool operator()(const TString& a, const TString& b) const;
    };

    TKind FKind;
    std::set<TString, TCaseLess> FList;
    std::unordered_set<TString> FHash;
};

}  // namespace molvex
