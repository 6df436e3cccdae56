#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// One entry: Name is the key, StrUpperTrim of the name it was inserted under.
struct TTextHash {
    TString Name;
    TString Text;
};
// The entries of one bucket, sorted ordinally by key so that only equal keys are one entry.
using TTextHashBucket = std::vector<TTextHash>;
using TTextHashBucketArray = std::vector<TTextHashBucket>;

// A hash table from name to text. Names are matched trimmed and ignoring case: the key of a name
// is StrUpperTrim of it and its bucket StrHashBucket of the key.
class TTextHashList {
public:
    explicit TTextHashList(int32_t size = 1);

    // Removes every entry and keeps the buckets.
    void Clear();
    // Removes every entry and makes max(size, min) buckets, at least one.
    void Init(int32_t size, int32_t min = 1);

    int32_t BucketCount() const { return FBucketCount; }
    int32_t NameCount() const { return FNameCount; }

    bool FindName(TStringView name) const;
    // The text, or empty when the name is absent.
    TString FindText(TStringView name) const;
    bool FindText(TStringView name, TString& text) const;
    // The search within one bucket: key is StrUpperTrim of a name and bucket the bucket of that
    // key. index is the entry's position, or the insertion point when the key is absent.
    bool FindText(TStringView key, uint32_t bucket, int32_t& index) const;
    bool FindText(TStringView key, uint32_t bucket, int32_t& index, TString& text) const;

    // False and no change when the key is present.
    bool InsertName(TStringView name, TStringView text);
    // False when absent.
    bool DeleteName(TStringView name);

private:
    uint32_t Bucket(TStringView key) const;

    int32_t FBucketCount = 1;
    int32_t FNameCount = 0;
    TTextHashBucketArray FList;
};

}  // namespace molvex
