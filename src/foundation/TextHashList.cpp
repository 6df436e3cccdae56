/*
 * Maps names to texts in a fixed number of buckets, each kept sorted by key. The methods that take
 * a name bring it to its key with StrUpperTrim, choose the bucket and leave the search to the
 * FindText that takes a key and a bucket. That search also yields the position at which InsertName
 * and DeleteName change the bucket, so the order survives each change.
 */
#include "foundation/TextHashList.h"

#include <algorithm>

#include "foundation/UtilString.h"

namespace molvex {

TTextHashList::TTextHashList(int32_t size) { Init(size); }

void TTextHashList::Clear() {
    // The number of buckets stays, so a key still belongs to the same bucket afterwards.
    for (TTextHashBucket& bucket : FList) TTextHashBucket().swap(bucket);
    FNameCount = 0;
}

void TTextHashList::Init(int32_t size, int32_t min) {
    // At least one bucket is made, even for a size of zero or less. All earlier entries are
    // dropped, not spread anew.
    FBucketCount = std::max({size, min, int32_t(1)});
    FList.clear();
    FList.shrink_to_fit();
    FList.resize(static_cast<size_t>(FBucketCount));
    FNameCount = 0;
}

uint32_t TTextHashList::Bucket(TStringView key) const {
    return StrHashBucket(key, static_cast<uint32_t>(FBucketCount));
}

bool TTextHashList::FindText(TStringView key, uint32_t bucket, int32_t& index) const {
    // The key must already be in its StrUpperTrim form, since it is compared as it stands.
    index = 0;
    if (FNameCount == 0 || bucket >= FList.size()) return false;
    const TTextHashBucket& entries = FList[bucket];
    const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                     [](const TTextHash& entry, TStringView k) { return entry.Name < k; });
    // On a miss this is the place where the key belongs: with "A" and "C" in the bucket, "B" gives
    // false and index 1.
    index = static_cast<int32_t>(it - entries.begin());
    return it != entries.end() && it->Name == key;
}

bool TTextHashList::FindText(TStringView key, uint32_t bucket, int32_t& index, TString& text) const {
    if (!FindText(key, bucket, index)) {
        text.clear();
        return false;
    }
    text = FList[bucket][static_cast<size_t>(index)].Text;
    return true;
}

bool TTextHashList::FindText(TStringView name, TString& text) const {
    text.clear();
    if (FNameCount == 0) return false;
    const TString key = StrUpperTrim(name);
    int32_t index;
    return FindText(key, Bucket(key), index, text);
}

TString TTextHashList::FindText(TStringView name) const {
    TString text;
    FindText(name, text);
    return text;
}

bool TTextHashList::FindName(TStringView name) const {
    if (FNameCount == 0) return false;
    const TString key = StrUpperTrim(name);
    int32_t index;
    return FindText(key, Bucket(key), index);
}

bool TTextHashList::InsertName(TStringView name, TStringView text) {
    TString key = StrUpperTrim(name);
    const uint32_t bucket = Bucket(key);
    int32_t index;
    // A name already present keeps its old text.
    if (FindText(key, bucket, index)) return false;
    TTextHashBucket& entries = FList[bucket];
    entries.insert(entries.begin() + index, TTextHash{std::move(key), TString(text)});
    ++FNameCount;
    return true;
}

bool TTextHashList::DeleteName(TStringView name) {
    if (FNameCount == 0) return false;
    const TString key = StrUpperTrim(name);
    const uint32_t bucket = Bucket(key);
    int32_t index;
    if (!FindText(key, bucket, index)) return false;
    TTextHashBucket& entries = FList[bucket];
    entries.erase(entries.begin() + index);
    --FNameCount;
    return true;
}

}  // namespace molvex
