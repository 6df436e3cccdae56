/*
 * Builds the per-level item sets that a walk over a storage is checked against. A condition
 * becomes a set in MakeSet, which picks bits or a sorted list by cost, and Intersect then merges
 * it into the level's one set and clears FValid when a selection is left without members. Listed
 * and ListedCount read both forms back, so Intersection works without knowing how its operands are
 * kept. Factors live beside the sets and do not affect which items are admitted. Number lists must
 * arrive ascending, because the code takes their ends as minimum and maximum and bisects them.
 */
#include "storage/StorageItemsFilter.h"

#include <iterator>

namespace molvex {

namespace {

// Bits cost span / 8 bytes against 4 bytes a number in a list: the bits are kept while they cost at
// most 16 times the list, since their check is a single load.
constexpr int64_t kDenseSpanPerNumber = 512;
// Factors by offset cost 8 bytes a number of the span against 12 a pair.
constexpr int64_t kDenseFactorSpanPerItem = 8;

}  // namespace

TStorageItemsFilter::TStorageItemsFilter(int32_t levels) : FLevels(static_cast<size_t>(std::max(levels, 0))) {}

TStorageItemsFilter::TItemSet TStorageItemsFilter::MakeSet(const std::vector<int32_t>& numbers, bool complement) {
    TItemSet set;
    set.Outside = complement;
    // Without bits or numbers Contains answers Outside, so an empty complement admits every item
    // and an empty selection none.
    if (numbers.empty()) return set;
    // Widened to 64 bits, since the distance between two int32 numbers can exceed int32.
    const int64_t span = static_cast<int64_t>(numbers.back()) - numbers.front() + 1;
    // Two numbers allow a span of 1024: 0 and 1000 become 16 words of bits, 0 and 2000 a list.
    if (span > kDenseSpanPerNumber * static_cast<int64_t>(numbers.size())) {
        set.Sparse = true;
        set.Numbers = numbers;
        // Repeats must go here because ListedCount takes the list's size as the count; in the bits
        // they fall together anyway.
        set.Numbers.erase(std::unique(set.Numbers.begin(), set.Numbers.end()), set.Numbers.end());
        return set;
    }
    set.First = numbers.front();
    // A complement's window is all ones but its gaps, a selection's all zeros but its members, so
    // the bits past the span at the end answer as outside.
    set.Bits.assign(static_cast<size_t>((span + 63) / 64), complement ? ~uint64_t{0} : 0);
    for (const int32_t number : numbers) {
        // With First 100, item 170 has offset 70, which is bit 6 of word 1.
        const int64_t offset = static_cast<int64_t>(number) - set.First;
        const uint64_t bit = uint64_t{1} << (offset & 63);
        uint64_t& word = set.Bits[static_cast<size_t>(offset >> 6)];
        word = complement ? word & ~bit : word | bit;
    }
    return set;
}

std::vector<int32_t> TStorageItemsFilter::Listed(const TItemSet& set) {
    if (set.Sparse) return set.Numbers;
    std::vector<int32_t> numbers;
    for (size_t index = 0; index < set.Bits.size(); ++index) {
        // Flipping a complement turns its gaps into ones and the unused bits past the span into
        // zeros, so those never appear as numbers.
        uint64_t word = set.Outside ? ~set.Bits[index] : set.Bits[index];
        while (word != 0) {
            const int bit = __builtin_ctzll(word);
            numbers.push_back(static_cast<int32_t>(set.First + static_cast<int64_t>(index) * 64 + bit));
            // Clears the lowest set bit, so the numbers come out ascending, as MakeSet and
            // set_union need them.
            word &= word - 1;
        }
    }
    return numbers;
}

size_t TStorageItemsFilter::ListedCount(const TItemSet& set) {
    if (set.Sparse) return set.Numbers.size();
    size_t count = 0;
    for (const uint64_t word : set.Bits) count += static_cast<size_t>(__builtin_popcountll(set.Outside ? ~word : word));
    return count;
}

TStorageItemsFilter::TItemSet TStorageItemsFilter::Intersection(const TItemSet& a, const TItemSet& b) {
    if (a.Outside && b.Outside) {
        // Two complements: every number but those either excludes.
        const std::vector<int32_t> left = Listed(a);
        const std::vector<int32_t> right = Listed(b);
        std::vector<int32_t> excluded;
        excluded.reserve(left.size() + right.size());
        // Excluding 1, 3 and excluding 3, 5 together exclude 1, 3, 5; the union stays sorted and
        // free of repeats.
        std::set_union(left.begin(), left.end(), right.begin(), right.end(), std::back_inserter(excluded));
        return MakeSet(excluded, true);
    }
    // A selection's members that the other set holds too; of two selections the shorter is listed.
    const bool listA = !a.Outside && (b.Outside || ListedCount(a) <= ListedCount(b));
    // A complement is never the listed side here, since its listed numbers are the ones it
    // rejects.
    const TItemSet& listed = listA ? a : b;
    const TItemSet& other = listA ? b : a;
    std::vector<int32_t> members = Listed(listed);
    std::erase_if(members, [&](int32_t number) { return !other.Contains(number); });
    return MakeSet(members, false);
}

void TStorageItemsFilter::Intersect(int32_t level, TItemSet set) {
    TLevel& entry = FLevels[static_cast<size_t>(level)];
    // The first condition replaces the default set, which admits everything; later ones can only
    // narrow it.
    entry.Set = entry.Active ? Intersection(entry.Set, set) : std::move(set);
    entry.Active = true;
    // Only a selection can count as empty; a complement passes this test whatever it excludes.
    if (IsEmpty(entry.Set)) FValid = false;
}

void TStorageItemsFilter::SetItems(int32_t level, const std::vector<int32_t>& items, bool invert) {
    // An empty list with invert still makes the level active while admitting all; without invert
    // it makes the filter invalid.
    Intersect(level, MakeSet(items, invert));
}

void TStorageItemsFilter::AddConvertedCondition(int32_t level, const TItemConversion& conversion,
                                                const std::vector<int32_t>& converted) {
    std::vector<int32_t> members;
    for (size_t offset = 0; offset < conversion.Numbers.size(); ++offset) {
        const int32_t number = conversion.Numbers[offset];
        // Items marked -1 are skipped even if the converted list holds -1. With First 10, Numbers
        // 3, -1, 4 and converted 4, only item 12 is taken.
        if (number != -1 && std::binary_search(converted.begin(), converted.end(), number))
            members.push_back(static_cast<int32_t>(conversion.First + static_cast<int64_t>(offset)));
    }
    Intersect(level, MakeSet(members, false));
}

void TStorageItemsFilter::IntersectPermitted(int32_t level, const std::vector<int32_t>& items) {
    Intersect(level, MakeSet(items, false));
}

void TStorageItemsFilter::SetFactors(int32_t level, const std::vector<std::pair<int32_t, double>>& factors) {
    // An empty list leaves factors set earlier for the level in place.
    if (factors.empty()) return;
    TFactors& entry = FLevels[static_cast<size_t>(level)].Factors;
    // Unlike the conditions, a second call replaces the level's factors and does not combine with
    // them.
    entry = TFactors();
    const int64_t span = static_cast<int64_t>(factors.back().first) - factors.front().first + 1;
    // Two pairs allow a span of 80: items 1 and 80 go into the array, 1 and 81 stay pairs.
    if (span <= kDenseFactorSpanPerItem * static_cast<int64_t>(factors.size()) + 64) {
        entry.First = factors.front().first;
        entry.Dense.assign(static_cast<size_t>(span), 1.0);
        for (const auto& [item, factor] : factors)
            entry.Dense[static_cast<size_t>(static_cast<int64_t>(item) - entry.First)] = factor;
    } else {
        entry.Pairs = factors;
    }
    // Keeps the levels ascending and lists a level once, however often its factors are set.
    const auto place = std::lower_bound(FFactorLevels.begin(), FFactorLevels.end(), level);
    if (place == FFactorLevels.end() || *place != level) FFactorLevels.insert(place, level);
}

// Also reached for a level without any factors, where the empty pairs lead to 1.0.
double TStorageItemsFilter::FactorSparse(const TFactors& factors, int32_t item) {
    const auto found =
        std::lower_bound(factors.Pairs.begin(), factors.Pairs.end(), item,
                         [](const std::pair<int32_t, double>& pair, int32_t n) { return pair.first < n; });
    return found != factors.Pairs.end() && found->first == item ? found->second : 1.0;
}

}  // namespace molvex
