/*
 * Finds the nodes of a name regardless of case and outer spaces. A raw name is turned into a key
 * by StrUpperTrim, the key is hashed to a bucket, and Locate bisects that bucket. The index Locate
 * gives on a miss is where InsertName puts the new entry, which keeps the buckets sorted.
 * FNameCount counts distinct names, not nodes.
 */
#include "model/trees/TreeKpiHashList.h"

#include <algorithm>

#include "foundation/UtilString.h"

namespace molvex {

void TTreeKpiHashList::Init(int32_t size, int32_t minimum) {
    FBucketCount = size < minimum ? minimum : size;
    // A minimum below one would leave no bucket to hash into.
    if (FBucketCount < 1) FBucketCount = 1;
    FList.clear();
    // The clear before it matters: a resize alone would keep old entries in buckets that no longer
    // match their hash.
    FList.resize(FBucketCount);
    FNameCount = 0;
}

void TTreeKpiHashList::Clear() {
    for (auto& bucket : FList) bucket.clear();
    FNameCount = 0;
}

uint32_t TTreeKpiHashList::Bucket(TStringView key) const {
    return StrHashBucket(key, static_cast<uint32_t>(FBucketCount));
}

TTreeKpiHash* TTreeKpiHashList::Locate(TStringView key, uint32_t bucket, int32_t& index) const {
    const auto& entries = FList[bucket];
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const auto& entry, TStringView k) { return StrCompareKey(entry->Name, k) < 0; });
    index = static_cast<int32_t>(it - entries.begin());
    // The bisection yields the first entry not below the key, which may be the end or a larger
    // name, so equality is tested separately.
    return it != entries.end() && StrCompareKey((*it)->Name, key) == 0 ? it->get() : nullptr;
}

const TTreeKpiHash* TTreeKpiHashList::FindHash(TStringView key, uint32_t bucket, int32_t& index) const {
    return Locate(key, bucket, index);
}

const TTreeKpiHash* TTreeKpiHashList::FindHash(TStringView name) const {
    if (FNameCount == 0) return nullptr;
    const TString key = StrUpperTrim(name);
    int32_t index;
    return FindHash(key, Bucket(key), index);
}

const std::vector<int32_t>& TTreeKpiHashList::FindY(TStringView name) const {
    // Shared by all misses, so the returned reference stays valid. One to a found entry lasts
    // until that name is deleted or the list is emptied.
    static const std::vector<int32_t> kNone;
    const TTreeKpiHash* entry = FindHash(name);
    return entry ? entry->Y : kNone;
}

void TTreeKpiHashList::InsertName(TStringView name, int32_t y) {
    TString key = StrUpperTrim(name);
    const uint32_t bucket = Bucket(key);
    int32_t index;
    if (TTreeKpiHash* found = Locate(key, bucket, index)) {
        found->Y.push_back(y);
        return;
    }
    auto& entries = FList[bucket];
    // The key can be moved from now, since bucket and index were derived from it before.
    entries.insert(entries.begin() + index, std::make_unique<TTreeKpiHash>(TTreeKpiHash{std::move(key), {y}}));
    ++FNameCount;
}

bool TTreeKpiHashList::DeleteName(TStringView name) {
    if (FNameCount == 0) return false;
    const TString key = StrUpperTrim(name);
    const uint32_t bucket = Bucket(key);
    int32_t index;
    if (!FindHash(key, bucket, index)) return false;
    FList[bucket].erase(FList[bucket].begin() + index);
    --FNameCount;
    return true;
}

}  // namespace molvex
