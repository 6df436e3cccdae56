/*
 * Tests two indexes from a name to the Y values inserted under it. One keeps its names sorted and
 * can collect the values of a whole name range; the other spreads them over hash buckets and finds
 * single names. Both ignore case and append to an existing entry when a name comes again, but only
 * the hash list also ignores outer blanks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/UtilString.h"
#include "model/trees/TreeKpiHashList.h"
#include "model/trees/TreeKpiList.h"

namespace molvex {
namespace {

using Ys = std::vector<int32_t>;

// Leaves four entries: b with 2 and 20, d with 4, f with 6 and h with 8.
TTreeKpiList Sample() {
    TTreeKpiList list;
    // Out of order, with one name twice in other case: one entry per name, nodes appended.
    for (auto [name, y] :
         std::vector<std::pair<const char16_t*, int32_t>>{{u"d", 4}, {u"b", 2}, {u"f", 6}, {u"B", 20}, {u"h", 8}})
        list.InsertName(name, y);
    return list;
}

TEST(TreeKpiListTest, KeepsOneEntryPerNameInOrder) {
    TTreeKpiList list = Sample();
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(StrToUtf8(list[0].Name), "b");
    EXPECT_EQ(list[0].Y, (Ys{2, 20}));
    int32_t index = -1;
    EXPECT_TRUE(list.FindName(u"F", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.FindName(u"e", index));
    EXPECT_EQ(index, 2);
    // Blanks count in this list, so callers have to trim a name before they look it up.
    EXPECT_FALSE(list.FindName(u" f"));
}

TEST(TreeKpiListTest, NameRange) {
    TTreeKpiList list = Sample();
    struct TCase {
        const char16_t* Start;
        const char16_t* End;
        Ys Expected;
    } cases[] = {
        {u"b", u"f", {2, 20, 4, 6}},
        {u"f", u"b", {2, 20, 4, 6}},  // reversed bounds
        {u"c", u"g", {4, 6}},         // bounds between stored names
        {u"a", u"z", {2, 20, 4, 6, 8}},
        {u"d", u"d", {4}},
        {u"e", u"e", {}},  // nothing lies between
        {u"a", u"a", {}},  // before every name
        {u"i", u"z", {}},  // after every name
    };
    for (const TCase& c : cases) {
        // The 99 must disappear: NameRange replaces what the array held and does not append to it.
        Ys ys{99};
        // Both bounds are inclusive. Values come out in name order and, within a name, in
        // insertion order, so b to f gives 2, 20, 4, 6.
        list.NameRange(c.Start, c.End, ys);
        EXPECT_EQ(ys, c.Expected) << StrToUtf8(c.Start) << ".." << StrToUtf8(c.End);
    }
    TTreeKpiList empty;
    Ys ys{1};
    empty.NameRange(u"a", u"z", ys);
    EXPECT_TRUE(ys.empty());
}

TEST(TreeKpiHashListTest, NamesMatchIgnoringCaseAndBlanks) {
    // Seven names in three buckets force some to share one, so lookups must compare names and not
    // just hashes.
    TTreeKpiHashList list(3);
    EXPECT_FALSE(list.FindName(u"A"));
    list.InsertName(u"North", 1);
    list.InsertName(u" NORTH ", 5);
    list.InsertName(u"South", 2);
    for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon"}) list.InsertName(name, 9);
    EXPECT_EQ(list.NameCount(), 7);
    EXPECT_EQ(list.FindY(u"  north"), (Ys{1, 5}));
    EXPECT_EQ(list.FindY(u"south "), (Ys{2}));
    EXPECT_TRUE(list.FindY(u"West").empty());
    // Every name is found again whichever bucket it fell into.
    for (const char16_t* name : {u"alpha", u"BETA", u"gamma ", u" delta", u"Epsilon"})
        EXPECT_TRUE(list.FindName(name)) << StrToUtf8(name);

    // FindHash takes a key that is already trimmed and upper-cased, with its bucket worked out for
    // the list's own bucket count, here 3. The entry stores that same form, not "North" as
    // inserted.
    const TString key = u"NORTH";
    int32_t index = -1;
    const TTreeKpiHash* entry = list.FindHash(key, StrHashBucket(key, 3), index);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(StrToUtf8(entry->Name), "NORTH");

    EXPECT_TRUE(list.DeleteName(u"north"));
    EXPECT_FALSE(list.DeleteName(u"north"));
    EXPECT_FALSE(list.FindName(u"North"));
    EXPECT_EQ(list.NameCount(), 6);
    list.Clear();
    EXPECT_EQ(list.NameCount(), 0);
    EXPECT_FALSE(list.FindName(u"South"));
    // The list stays usable after Clear, and South starts anew with 3, without its earlier 2.
    list.InsertName(u"South", 3);
    EXPECT_EQ(list.FindY(u"SOUTH"), (Ys{3}));
}

TEST(TreeKpiHashListTest, BucketCountHasAMinimum) {
    // A size of zero or less must still leave a bucket to insert into and search.
    for (int32_t size : {0, -5}) {
        TTreeKpiHashList list(size);
        list.InsertName(u"A", 1);
        EXPECT_EQ(list.FindY(u"a"), (Ys{1})) << size;
    }
    TTreeKpiHashList list(1);
    // Keys must be hashed with the 16 given here from now on, no longer with the 1 from the
    // constructor.
    list.Init(2, 16);
    list.InsertName(u"A", 1);
    const TString key = u"A";
    int32_t index;
    EXPECT_NE(list.FindHash(key, StrHashBucket(key, 16), index), nullptr);
}

}  // namespace
}  // namespace molvex
