#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

struct TTreeKpiHash {
    TString Name;
    std::vector<int32_t> Y;
};

// The tree's item or sum names, trimmed and upper-cased, each with the nodes that carry it: what
// the KPI name functions read, found by hash bucket and then by binary search in the bucket.
class TTreeKpiHashList {
public:
    explicit TTreeKpiHashList(int32_t size) { Init(size); }

    // Empties the list and sets the bucket count to size, at least minimum.
    void Init(int32_t size, int32_t minimum = 1);
    // Frees every entry; the bucket count stays.
    void Clear();

    int32_t NameCount() const { return FNameCount; }
    bool FindName(TStringView name) const { return FindHash(name) != nullptr; }
    const TTreeKpiHash* FindHash(TStringView name) const;
    // For a name already trimmed and upper-cased, in its bucket: the entry with its index, or
    // null with the index it would take.
    const TTreeKpiHash* FindHash(TStringView key, uint32_t bucket, int32_t& index) const;
    // The nodes of the name; empty when it is absent.
    const std::vector<int32_t>& FindY(TStringView name) const;
    void InsertName(TStringView name, int32_t y);
    bool DeleteName(TStringView name);

private:
    uint32_t Bucket(TStringView key) const;
    TTreeKpiHash* Locate(TStringView key, uint32_t bucket, int32_t& index) const;

    int32_t FBucketCount = 1;
    int32_t FNameCount = 0;
    std::vector<std::vector<std::unique_ptr<TTreeKpiHash>>> FList;
};

}  // namespace molvex
