#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/TypeString.h"
#include "storage/TypeItemConversion.h"

namespace molvex {

// The item conditions of one request over one storage (FILTER, FILTERRANGE, FILTERTREE,
// FILTERTREEFACTOR, FILTERATTRIBUTE, a subtable, the caller's item permissions): per level the set
// of item numbers a walk may enter. The planner resolves names, trees, attributes and conversions
// into sorted item numbers and conversion arrays; every condition given for a level is intersected
// into that level's one set when it is given, so that a walk asks one question per node, and a
// rejected node skips its whole subtree.
//
// A set is kept as bits over the window of item numbers it lists, numbers outside the window
// answered alike (none for a selection, all for a complement), so a check is one shift and mask;
// numbers so few and far apart that their bits would cost far more than the numbers themselves are
// kept as a sorted array instead (the days of a few years, say), and a check is a bisection.
// Built by one thread; a walk (and the parts of a parallel walk) only reads it.
class TStorageItemsFilter {
public:
    explicit TStorageItemsFilter(int32_t levels);

    int32_t Count() const { return static_cast<int32_t>(FLevels.size()); }
    // False when the filter admits no record at all: an attribute condition that matched no item,
    // or a level whose conditions have nothing in common. A walk then reads nothing.
    bool Valid() const { return FValid; }
    void SetValid(bool valid) { FValid = valid; }
    // Whether the level has any condition; a level without one admits every item.
    bool Active(int32_t level) const { return FLevels[static_cast<size_t>(level)].Active; }
    // Whether every condition of the level holds for the item.
    bool Admits(int32_t level, int32_t item) const { return FLevels[static_cast<size_t>(level)].Set.Contains(item); }
    // Whether the level's set is kept as the items it excludes (a selection of most of a dimension).
    bool Inverted(int32_t level) const {
        const TLevel& entry = FLevels[static_cast<size_t>(level)];
        return entry.Active && entry.Set.Outside;
    }

    // FILTERTREEFACTOR: the factor of an item on a factor level, 1.0 for items without one and on
    // the other levels. A consolidation multiplies each source value by the factors of its items
    // on FactorLevels (ascending).
    bool HasFactors() const { return !FFactorLevels.empty(); }
    const std::vector<int32_t>& FactorLevels() const { return FFactorLevels; }
    double Factor(int32_t level, int32_t item) const {
        const TFactors& factors = FLevels[static_cast<size_t>(level)].Factors;
        return factors.Dense.empty() ? FactorSparse(factors, item) : factors.Find(item);
    }

    // The records a record creation visits: the product over the levels of their items (the
    // planner counts them, since only it knows the items of a level without a condition).
    int64_t CreateRecords() const { return FCreateRecords; }
    void SetCreateRecords(int64_t count) { FCreateRecords = count; }
    // The filter as text, <level>dimension:item,item#dimension:item per level, the key of cached
    // lookups; set by the planner.
    const TString& LookupKey() const { return FLookupKey; }
    void SetLookupKey(TString key) { FLookupKey = std::move(key); }

    // ---- Built by the planner: each call intersects the level's set with one more condition ----
    // The items (ascending); with invert every item but these.
    void SetItems(int32_t level, const std::vector<int32_t>& items, bool invert);
    // The items whose conversion is one of the converted items (ascending): a condition on another
    // dimension that this level's items convert to (a day's month of year, say).
    void AddConvertedCondition(int32_t level, const TItemConversion& conversion, const std::vector<int32_t>& converted);
    // The items the caller may read (ascending); none admits nothing.
    void IntersectPermitted(int32_t level, const std::vector<int32_t>& items);
    // The factors of a level's items, as (item, factor) pairs ascending by item; items not given
    // keep 1.0. A level given no pair is no factor level.
    void SetFactors(int32_t level, const std::vector<std::pair<int32_t, double>>& factors);

private:
    struct TItemSet {
        // Bits from item number First; or, when Sparse, the listed numbers ascending. Outside
        // answers every number the bits do not reach, or that the list lacks: false for a
        // selection, true for a complement.
        bool Sparse = false;
        bool Outside = true;
        int32_t First = 0;
        std::vector<uint64_t> Bits;
        std::vector<int32_t> Numbers;

        bool Contains(int32_t item) const {
            if (Sparse) return std::binary_search(Numbers.begin(), Numbers.end(), item) != Outside;
            const int64_t offset = static_cast<int64_t>(item) - First;
            if (offset < 0 || offset >= static_cast<int64_t>(Bits.size()) * 64) return Outside;
            return (Bits[static_cast<size_t>(offset >> 6)] >> (offset & 63)) & 1;
        }
    };
    struct TFactors {
        // Factors from item number First, or (when Dense is empty) the pairs.
        int32_t First = 0;
        std::vector<double> Dense;
        std::vector<std::pair<int32_t, double>> Pairs;

        double Find(int32_t item) const {
            const int64_t offset = static_cast<int64_t>(item) - First;
            if (offset < 0 || offset >= static_cast<int64_t>(Dense.size())) return 1.0;
            return Dense[static_cast<size_t>(offset)];
        }
    };
    struct TLevel {
        bool Active = false;
        TItemSet Set;
        TFactors Factors;
    };

    // The set of the numbers (ascending, repeats allowed), or of every number but them.
    static TItemSet MakeSet(const std::vector<int32_t>& numbers, bool complement);
    // The numbers whose answer differs from Outside: a selection's members, a complement's gaps.
    static std::vector<int32_t> Listed(const TItemSet& set);
    static size_t ListedCount(const TItemSet& set);
    static TItemSet Intersection(const TItemSet& a, const TItemSet& b);
    static bool IsEmpty(const TItemSet& set) { return !set.Outside && ListedCount(set) == 0; }
    static double FactorSparse(const TFactors& factors, int32_t item);
    void Intersect(int32_t level, TItemSet set);

    std::vector<TLevel> FLevels;
    std::vector<int32_t> FFactorLevels;
    bool FValid = true;
    int64_t FCreateRecords = 0;
    TString FLookupKey;
};

}  // namespace molvex
