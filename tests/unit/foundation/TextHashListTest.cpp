/*
 * Checks a list that maps names to texts through two kinds of call. The name calls trim the name
 * and ignore its case before they look it up, while the FindText overload that takes a bucket
 * number matches the key exactly as given and reports a position. Tests of order and of near-equal
 * keys use a single bucket, so that all entries meet in bucket 0. Each test builds its own list
 * and shares no state with the others.
 */
#include <gtest/gtest.h>

#include "foundation/TextHashList.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

TEST(TextHashListTest, NamesMatchTrimmedAndIgnoringCase) {
    TTextHashList hash(64);
    EXPECT_TRUE(hash.InsertName(u" Alpha ", u"one"));
    // Only the name is normalised; the text must come back with its blanks.
    EXPECT_TRUE(hash.InsertName(u"beta", u" two "));
    EXPECT_EQ(hash.NameCount(), 2);

    EXPECT_TRUE(hash.FindName(u"ALPHA"));
    EXPECT_EQ(hash.FindText(u"\talpha"), u"one");
    EXPECT_EQ(hash.FindText(u"Beta"), u" two ");
    // Starts non-empty so that the check below proves a miss clears the output.
    TString text = u"stale";
    EXPECT_FALSE(hash.FindText(u"gamma", text));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(hash.FindText(u"gamma"), u"");

    // The key is present: nothing changes.
    EXPECT_FALSE(hash.InsertName(u"ALPHA", u"other"));
    EXPECT_EQ(hash.FindText(u"alpha"), u"one");
    EXPECT_EQ(hash.NameCount(), 2);

    EXPECT_TRUE(hash.DeleteName(u" ALPHA"));
    EXPECT_FALSE(hash.DeleteName(u"alpha"));
    EXPECT_FALSE(hash.FindName(u"alpha"));
    EXPECT_EQ(hash.FindText(u"beta"), u" two ");
    EXPECT_EQ(hash.NameCount(), 1);
}

TEST(TextHashListTest, BucketsHoldTheirKeysSortedOrdinally) {
    // One bucket puts every key together.
    TTextHashList hash(1);
    for (TStringView name : {u"b", u"A", u"c", u"ab", u"B0"}) EXPECT_TRUE(hash.InsertName(name, name));
    // Keys are stored in upper case, but the texts keep the case they were inserted with, hence
    // the StrUpper below.
    const TStringView sorted[] = {u"A", u"AB", u"B", u"B0", u"C"};
    for (int32_t i = 0; i < 5; ++i) {
        int32_t index = -1;
        TString text;
        EXPECT_TRUE(hash.FindText(sorted[i], 0, index, text)) << StrToUtf8(sorted[i]);
        EXPECT_EQ(index, i);
        EXPECT_EQ(StrUpper(text), sorted[i]);
    }
    // A miss reports where the key would be inserted: AA falls between A at 0 and AB at 1, giving
    // 1, and D follows all five keys, giving 5.
    int32_t index = -1;
    EXPECT_FALSE(hash.FindText(u"AA", 0, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(hash.FindText(u"D", 0, index));
    EXPECT_EQ(index, 5);
    // The bucket search takes the key as it is.
    EXPECT_FALSE(hash.FindText(u"a", 0, index));
}

TEST(TextHashListTest, EntriesLieInTheBucketOfTheirKey) {
    TTextHashList hash(97);
    hash.InsertName(u" Name ", u"x");
    // The bucket comes from the trimmed, upper-case key and must use the list's own bucket count.
    const uint32_t bucket = StrHashBucket(u"NAME", 97);
    int32_t index = -1;
    EXPECT_TRUE(hash.FindText(u"NAME", bucket, index));
    EXPECT_EQ(index, 0);
    // The modulo wraps bucket 96 round to 0, keeping the neighbour in range.
    EXPECT_FALSE(hash.FindText(u"NAME", (bucket + 1) % 97, index));
}

TEST(TextHashListTest, NamesThatCollateEqualStayApart) {
    // A soft hyphen is ignored by the collation but makes a different key.
    const TStringView plain = u"AB";
    const TStringView hyphen = u"A\u00ADB";
    // Unless the collation treats both as equal, the rest of the test proves nothing, so it stops
    // here.
    ASSERT_EQ(StrCompareText(plain, hyphen), 0);
    TTextHashList hash(1);
    EXPECT_TRUE(hash.InsertName(plain, u"plain"));
    EXPECT_TRUE(hash.InsertName(hyphen, u"hyphen"));
    EXPECT_EQ(hash.FindText(u"ab"), u"plain");
    EXPECT_EQ(hash.FindText(u"a\u00ADb"), u"hyphen");
    EXPECT_TRUE(hash.DeleteName(hyphen));
    EXPECT_EQ(hash.FindText(u"ab"), u"plain");
    EXPECT_FALSE(hash.FindName(hyphen));
}

TEST(TextHashListTest, ClearKeepsTheBucketsAndInitSetsThem) {
    TTextHashList hash(10);
    EXPECT_EQ(hash.BucketCount(), 10);
    hash.InsertName(u"a", u"1");
    hash.Clear();
    EXPECT_EQ(hash.BucketCount(), 10);
    EXPECT_EQ(hash.NameCount(), 0);
    EXPECT_FALSE(hash.FindName(u"a"));
    // Success shows the old key is really gone, since a present key would be refused.
    EXPECT_TRUE(hash.InsertName(u"a", u"2"));
    EXPECT_EQ(hash.FindText(u"a"), u"2");

    // The larger second argument decides the bucket count here, and the entry is dropped.
    hash.Init(5, 32768);
    EXPECT_EQ(hash.BucketCount(), 32768);
    EXPECT_EQ(hash.NameCount(), 0);
    EXPECT_FALSE(hash.FindName(u"a"));
    // Counts below one are raised to 1, in Init and in the constructor alike.
    hash.Init(0);
    EXPECT_EQ(hash.BucketCount(), 1);
    EXPECT_EQ(TTextHashList(-3).BucketCount(), 1);
}

}  // namespace
}  // namespace molvex
