#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/UtilString.h"

namespace molvex {

// A hash table from normalised name (upper-cased, trimmed) to an object it does not own. Keys in
// a bucket are kept sorted and compared ordinally, so two names are the same entry exactly when
// their keys are equal.
template <typename T>
class TNameHashList {
public:
    explicit TNameHashList(int32_t size) : FSize(std::max<int32_t>(size, 1)) { Init(FSize); }

    int32_t Size() const { return FSize; }
    int32_t BucketCount() const { return static_cast<int32_t>(FList.size()); }
    int32_t Count() const { return FNameCount; }

    // Every entry dropped; the buckets stay.
    void Clear() {
        for (auto& bucket : FList) bucket.clear();
        FNameCount = 0;
    }
    void Init(int32_t size, int32_t min = 1) {
        // A new vector, so a smaller table also gives its memory back.
        FList = std::vector<TBucket>(static_cast<size_t>(std::max({size, min, int32_t(1)})));
        FNameCount = 0;
    }

    bool FindName(TStringView name) const { return FindKey(name); }
    T* FindObject(TStringView name) const {
        if (FNameCount == 0) return nullptr;
        const TString key = StrUpperTrim(name);
        const auto& bucket = FList[Bucket(key)];
        auto it = LowerBound(bucket, key);
        return it != bucket.end() && it->Name == key ? it->Object : nullptr;
    }
    // False and no change when the key is present.
    bool InsertName(TStringView name, T* object) {
        TString key = StrUpperTrim(name);
        auto& bucket = FList[Bucket(key)];
        auto it = LowerBound(bucket, key);
        if (it != bucket.end() && it->Name == key) return false;
        bucket.insert(it, TEntry{std::move(key), object});
        ++FNameCount;
        return true;
    }
    bool DeleteName(TStringView name) {
        if (FNameCount == 0) return false;
        const TString key = StrUpperTrim(name);
        auto& bucket = FList[Bucket(key)];
        auto it = LowerBound(bucket, key);
        if (it == bucket.end() || it->Name != key) return false;
        bucket.erase(it);
        --FNameCount;
        return true;
    }

private:
    struct TEntry {
        TString Name;
        T* Object;
    };
    using TBucket = std::vector<TEntry>;

    size_t Bucket(const TString& key) const { return StrHashBucket(key, static_cast<uint32_t>(FList.size())); }
    static typename TBucket::const_iterator LowerBound(const TBucket& bucket, const TString& key) {
        return std::lower_bound(bucket.begin(), bucket.end(), key,
                                [](const TEntry& e, const TString& k) { return e.Name < k; });
    }
    static typename TBucket::iterator LowerBound(TBucket& bucket, const TString& key) {
        return std::lower_bound(bucket.begin(), bucket.end(), key,
                                [](const TEntry& e, const TString& k) { return e.Name < k; });
    }
    bool FindKey(TStringView name) const {
        if (FNameCount == 0) return false;
        const TString key = StrUpperTrim(name);
        const auto& bucket = FList[Bucket(key)];
        auto it = LowerBound(bucket, key);
        return it != bucket.end() && it->Name == key;
    }

    int32_t FSize;
    int32_t FNameCount = 0;
    std::vector<TBucket> FList;
};

}  // namespace molvex
