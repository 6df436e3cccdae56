// The engine's items filter through its typed API: each level's conditions intersected into one
// set, kept as bits or as a sorted list, selections and complements alike, conversions folded in,
// and the factors of a factor tree.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "storage/Storage.h"
#include "storage/StorageItemsFilter.h"

namespace molvex {
namespace {

using TBuild = std::function<void(TStorageItemsFilter&)>;

// Numbers that sit at the edges of every set the cases build: inside and outside their windows,
// at word boundaries of the bits, far beyond, and negative.
std::vector<int32_t> Probes() {
    // Every number that a case names must be among the probes, or a wrong answer for it goes
    // unseen. The loop below covers the small ones, and the far ones such as 1000000 and 50000000
    // stand here.
    std::vector<int32_t> probes{-5, -1, 0, 63, 64, 65, 127, 128, 999, 1000, 1001, 5000, 1000000, 50000000};
    for (int32_t number = 1; number <= 130; ++number) probes.push_back(number);
    return probes;
}

// Each case puts its conditions on level 0 of a fresh filter with two levels, then compares Admits
// with a plain predicate for every probe. Level 1 stays untouched, to show that levels don't
// affect each other.
TEST(StorageItemsFilter, ConditionsIntersectPerLevel) {
    // The expected answers come from the same conditions evaluated number by number.
    const struct {
        const char* Name;
        TBuild Build;
        std::function<bool(int32_t)> Expected;
        // Whether the intersected set is still a complement. It is true only when every condition
        // of the case is a complement: one selection, permitted list or conversion makes the set a
        // plain selection.
        bool Inverted;
        // False when the intersection leaves no item on the level, so these are the cases whose
        // predicate is false for every number.
        bool Valid;
    } cases[] = {
        {"dense selection",
         [](auto& f) {
             f.SetItems(0, {2, 3, 64, 65, 127}, false);
         },
         [](int32_t n) { return n == 2 || n == 3 || n == 64 || n == 65 || n == 127; }, false, true},
        {"dense complement admits numbers beyond its window",
         [](auto& f) {
             // The complement has no bounds, so the probes -5 and 50000000 are expected to pass as
             // well as the gaps between the listed numbers.
             f.SetItems(0, {2, 3, 64, 65, 127}, true);
         },
         [](int32_t n) { return n != 2 && n != 3 && n != 64 && n != 65 && n != 127; }, true, true},
        {"sparse selection",
         [](auto& f) {
             f.SetItems(0, {1, 1000000, 50000000}, false);
         },
         [](int32_t n) { return n == 1 || n == 1000000 || n == 50000000; }, false, true},
        {"sparse complement",
         [](auto& f) {
             f.SetItems(0, {1, 1000000, 50000000}, true);
         },
         [](int32_t n) { return n != 1 && n != 1000000 && n != 50000000; }, true, true},
        {"repeated numbers count once",
         [](auto& f) {
             f.SetItems(0, {5, 5, 7, 7}, false);
         },
         [](int32_t n) { return n == 5 || n == 7; }, false, true},
        {"selection within a complement",
         [](auto& f) {
             f.SetItems(0, {2, 3, 4, 5}, false);
             // 1000 isn't in the selection, so excluding it changes nothing. Only 3 is taken out,
             // which leaves 2, 4 and 5 and turns the result into a selection.
             f.SetItems(0, {3, 1000}, true);
         },
         [](int32_t n) { return n == 2 || n == 4 || n == 5; }, false, true},
        {"complement within a selection: the order does not matter",
         [](auto& f) {
             f.SetItems(0, {3, 1000}, true);
             f.SetItems(0, {2, 3, 4, 5}, false);
         },
         [](int32_t n) { return n == 2 || n == 4 || n == 5; }, false, true},
        {"two complements exclude what either excludes",
         [](auto& f) {
             f.SetItems(0, {3, 4}, true);
             // The excluded numbers are united, not intersected: 4 is in both lists, but 3 and
             // 1000000 are each in one and must be refused too.
             f.SetItems(0, {4, 1000000}, true);
         },
         [](int32_t n) { return n != 3 && n != 4 && n != 1000000; }, true, true},
        {"a sparse selection within a dense one",
         [](auto& f) {
             f.SetItems(0, {1, 2, 3, 4, 5, 6, 7, 8}, false);
             f.SetItems(0, {4, 50000000}, false);
         },
         [](int32_t n) { return n == 4; }, false, true},
        {"the permitted items narrow a selection",
         [](auto& f) {
             f.SetItems(0, {10, 11, 12}, false);
             // 10 is selected but not permitted and drops out; 13 is permitted but not selected
             // and isn't added.
             f.IntersectPermitted(0, {11, 12, 13});
         },
         [](int32_t n) { return n == 11 || n == 12; }, false, true},
        {"permitted items alone",
         [](auto& f) {
             // With no earlier condition on the level, the permitted items act as a selection of
             // their own.
             f.IntersectPermitted(0, {11, 13});
         },
         [](int32_t n) { return n == 11 || n == 13; }, false, true},
        {"no permitted item admits nothing",
         [](auto& f) {
             f.SetItems(0, {10, 11}, true);
             // An empty permitted list is a condition that nothing meets, not the absence of one.
             // It overrides the complement, which would otherwise admit nearly every number.
             f.IntersectPermitted(0, {});
         },
         [](int32_t) { return false; }, false, false},
        {"selections without a common item admit nothing",
         [](auto& f) {
             f.SetItems(0, {1, 2}, false);
             // Neither list is empty, so the filter can become invalid only through their
             // intersection.
             f.SetItems(0, {3, 4}, false);
         },
         [](int32_t) { return false; }, false, false},
        {"an empty selection admits nothing", [](auto& f) { f.SetItems(0, {}, false); }, [](int32_t) { return false; },
         false, false},
        {"an empty complement admits everything", [](auto& f) { f.SetItems(0, {}, true); },
         [](int32_t) { return true; }, true, true},
        {"a conversion: the items whose converted item is listed",
         [](auto& f) {
             // Items 100 to 104 convert to 1, none, 2, 1 and 3.
             f.AddConvertedCondition(0, TItemConversion{100, {1, -1, 2, 1, 3}}, {1, 3});
         },
         [](int32_t n) { return n == 100 || n == 103 || n == 104; }, false, true},
        {"a conversion and the level's own items",
         [](auto& f) {
             // The conversion alone admits 100, 103 and 104, as these convert to 1, 1 and 3. The
             // complement below applies to the unconverted numbers and takes out 103.
             f.AddConvertedCondition(0, TItemConversion{100, {1, -1, 2, 1, 3}}, {1, 3});
             f.SetItems(0, {103}, true);
         },
         [](int32_t n) { return n == 100 || n == 104; }, false, true},
        {"a conversion that reaches none of the items",
         [](auto& f) {
             // Item 100 converts to 1 and 101 to none, so the wanted 7 is never reached and the
             // level ends up empty.
             f.AddConvertedCondition(0, TItemConversion{100, {1, -1}}, {7});
         },
         [](int32_t) { return false; }, false, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.Name);
        TStorageItemsFilter filter(2);
        entry.Build(filter);
        for (const int32_t number : Probes()) EXPECT_EQ(filter.Admits(0, number), entry.Expected(number)) << number;
        // A level counts as active once it has been given a condition, even the empty complement
        // that refuses nothing.
        EXPECT_TRUE(filter.Active(0));
        EXPECT_EQ(filter.Inverted(0), entry.Inverted);
        EXPECT_EQ(filter.Valid(), entry.Valid);
        // The other level has no condition and admits everything.
        EXPECT_FALSE(filter.Active(1));
        EXPECT_TRUE(filter.Admits(1, 12345));
    }
}

// An item without a factor, on any level, answers the neutral 1.0, so a caller can multiply by the
// result without asking first whether a factor exists.
TEST(StorageItemsFilter, FactorsByItem) {
    TStorageItemsFilter filter(3);
    EXPECT_FALSE(filter.HasFactors());
    // Dense items on level 2, items far apart on level 0; level 1 gives none and is no factor level.
    filter.SetFactors(2, {{3, 2.0}, {4, 0.5}, {9, -1.0}});
    filter.SetFactors(0, {{1, 4.0}, {40000000, 3.0}});
    filter.SetFactors(1, {});
    ASSERT_TRUE(filter.HasFactors());
    // The levels come back in ascending order although level 2 was set before level 0, and the
    // empty list given to level 1 doesn't make it a factor level.
    EXPECT_EQ(filter.FactorLevels(), (std::vector<int32_t>{0, 2}));
    // Besides the listed items, the cases ask for the gap at 5, the neighbours 2 and 10 just
    // outside 3 to 9, the number before 40000000, and a negative item.
    const struct {
        int32_t Level;
        int32_t Item;
        double Factor;
    } cases[] = {{2, 3, 2.0}, {2, 4, 0.5},        {2, 9, -1.0}, {2, 5, 1.0},        {2, 2, 1.0}, {2, 10, 1.0},
                 {0, 1, 4.0}, {0, 40000000, 3.0}, {0, 2, 1.0},  {0, 39999999, 1.0}, {1, 3, 1.0}, {0, -1, 1.0}};
    for (const auto& entry : cases)
        EXPECT_EQ(filter.Factor(entry.Level, entry.Item), entry.Factor) << entry.Level << "/" << entry.Item;
    // Factors restrict nothing.
    EXPECT_FALSE(filter.Active(2));
}

// A walk that asks the filter at every node reads exactly the records of admitted items.
TEST(StorageItemsFilter, WalkReadsTheAdmittedRecords) {
    TStorage storage;
    storage.AddDimension({1});
    storage.AddDimension({2});
    storage.AddDouble(u"Value");
    for (int32_t a = 1; a <= 4; ++a) {
        for (int32_t b = 10; b <= 12; ++b) {
            const int32_t items[] = {a, b};
            const TStorageDouble doubles[] = {{0, 1.0}};
            bool isNew = false;
            storage.SetRecord(items, doubles, {}, false, isNew);
        }
    }
    TStorageItemsFilter filter(2);
    filter.SetItems(0, {2, 3}, false);
    // Level 0 keeps 2 and 3 of its four items and level 1 keeps 10 and 12 of its three, so 2 x 2 =
    // 4 of the 12 records remain.
    filter.SetItems(1, {11}, true);
    std::vector<std::string> read;
    // The first callback decides on a node from its level and item, and the second receives the
    // full item path of a record that passed on both levels. The comparison below also fixes the
    // order of the walk.
    storage.Walk([&](int32_t level, int32_t item) { return filter.Admits(level, item); },
                 [&](const int32_t* items, uint32_t) {
                     read.push_back(std::to_string(items[0]) + "/" + std::to_string(items[1]));
                 });
    EXPECT_EQ(read, (std::vector<std::string>{"2/10", "2/12", "3/10", "3/12"}));
}

}  // namespace
}  // namespace molvex
