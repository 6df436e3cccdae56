#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "command/NameHashList.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

struct TNamed {
    int Id;
};

TEST(NameHashList, NamesAreFoundTrimmedInAnyCaseAndEnteredOnce) {
    TNameHashList<TNamed> hash(32768);
    TNamed a{1}, b{2}, c{3};
    EXPECT_TRUE(hash.InsertName(u"North", &a));
    EXPECT_TRUE(hash.InsertName(u"\u00C4rger", &b));
    EXPECT_FALSE(hash.InsertName(u" NORTH ", &c));  // the same key: the first object stays
    EXPECT_EQ(hash.Count(), 2);
    EXPECT_EQ(hash.FindObject(u"north"), &a);
    EXPECT_EQ(hash.FindObject(u"\t\u00E4RGER "), &b);
    EXPECT_EQ(hash.FindObject(u"Nort"), nullptr);
    EXPECT_TRUE(hash.FindName(u"\u00C4RGER"));
    EXPECT_TRUE(hash.DeleteName(u"NORTH"));
    EXPECT_FALSE(hash.DeleteName(u"north"));
    EXPECT_EQ(hash.FindObject(u"North"), nullptr);
    EXPECT_TRUE(hash.InsertName(u"north", &c));
    EXPECT_EQ(hash.FindObject(u"NORTH"), &c);
    hash.Clear();
    EXPECT_EQ(hash.Count(), 0);
    EXPECT_EQ(hash.FindObject(u"north"), nullptr);
}

// Against a map of keys through many insertions and deletions: the table grows from its first
// size, deleted slots are filled by those after them, and deleted keys are dropped from the text
// that holds the keys once they outweigh the live ones.
TEST(NameHashList, AgreesWithAMapThroughGrowthDeletionAndCompaction) {
    TNameHashList<TNamed> hash(1);
    std::map<TString, TNamed*> model;
    std::vector<TNamed> objects(4000);
    std::mt19937 random(11);
    const auto name = [&](int i) { return (i % 3 ? u"Item " : u" item ") + IntToStr(i) + (i % 7 ? u"" : u"\u00E9"); };
    for (int round = 0; round < 40000; ++round) {
        const int i = static_cast<int>(random() % objects.size());
        const TString key = StrUpperTrim(name(i));
        if (random() % 3 != 0) {
            const bool inserted = hash.InsertName(name(i), &objects[i]);
            EXPECT_EQ(inserted, model.emplace(key, &objects[i]).second);
        } else {
            EXPECT_EQ(hash.DeleteName(name(i)), model.erase(key) == 1);
        }
    }
    EXPECT_EQ(hash.Count(), static_cast<int32_t>(model.size()));
    EXPECT_GT(hash.BucketCount(), hash.Count());
    for (size_t i = 0; i < objects.size(); ++i) {
        const auto found = model.find(StrUpperTrim(name(static_cast<int>(i))));
        ASSERT_EQ(hash.FindObject(name(static_cast<int>(i))), found == model.end() ? nullptr : found->second) << i;
    }
}

TEST(NameHashList, PendingNamesGoInTogetherAndTheFirstOfAKeyStays) {
    TNameHashList<TNamed> hash(16);
    TNamed a{1}, b{2}, c{3}, d{4};
    EXPECT_TRUE(hash.InsertName(u"A", &a));
    hash.AddPending(u"b", &b);
    hash.AddPending(u"a", &c);   // present already
    hash.AddPending(u" B", &d);  // pending already
    // Lookups see pending names before they go in.
    EXPECT_EQ(hash.FindObject(u"B"), &b);
    EXPECT_EQ(hash.FindObject(u"A"), &a);
    EXPECT_EQ(hash.Count(), 1);
    hash.InsertPending();
    EXPECT_EQ(hash.Count(), 2);
    EXPECT_EQ(hash.FindObject(u"a"), &a);
    EXPECT_EQ(hash.FindObject(u"b"), &b);

    // Many pending names grow the table once; a deletion or insertion first puts pending ones in,
    // so no pending entry outlives its object's deletion.
    std::vector<TNamed> objects(5000);
    for (size_t i = 0; i < objects.size(); ++i) hash.AddPending(u"N" + IntToStr(int64_t(i)), &objects[i]);
    EXPECT_TRUE(hash.DeleteName(u"n17"));
    EXPECT_EQ(hash.Count(), 2 + 4999);
    EXPECT_EQ(hash.FindObject(u"N17"), nullptr);
    hash.AddPending(u"late", &d);
    EXPECT_TRUE(hash.InsertName(u"later", &c));
    EXPECT_EQ(hash.FindObject(u"LATE"), &d);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i == 17) continue;
        ASSERT_EQ(hash.FindObject(u"n" + IntToStr(int64_t(i))), &objects[i]);
    }
    hash.AddPending(u"gone", &a);
    hash.Clear();
    hash.InsertPending();
    EXPECT_EQ(hash.Count(), 0);
    EXPECT_EQ(hash.FindObject(u"gone"), nullptr);
}

// Names made ready with their hashes go in as pending ones would, after the keys the table holds
// already; the objects' own AddPending, in order or not, and others' between them, change nothing.
TEST(NameHashList, ReadyNamesGoInAsPendingOnesAndTheirObjectsAddNoName) {
    TNameHashList<TNamed> hash(16);
    TNamed a{1}, b{2}, c{3}, d{4}, e{5};
    EXPECT_TRUE(hash.InsertName(u"Alpha", &a));
    TNameHashList<TNamed>::TReadyNames ready;
    ready.Add(u" beta", StrUpperTrimHash(u" beta"), &b);
    ready.Add(u"\u00E9t\u00E9", StrUpperTrimHash(u"\u00E9t\u00E9"), &c);
    ready.Add(u"ALPHA", StrUpperTrimHash(u"ALPHA"), &d);  // present already
    EXPECT_EQ(ready.Count(), 3u);
    hash.AddPending(std::move(ready));
    EXPECT_EQ(hash.FindObject(u"\u00C9T\u00C9"), &c);
    EXPECT_TRUE(hash.TakeReady(&b));
    EXPECT_FALSE(hash.TakeReady(&d));  // not the next of them
    EXPECT_FALSE(hash.TakeReady(&e));
    hash.AddPending(u"Epsilon", &e);
    EXPECT_TRUE(hash.TakeReady(&c));
    EXPECT_TRUE(hash.TakeReady(&d));
    EXPECT_FALSE(hash.TakeReady(&d));
    hash.InsertPending();
    EXPECT_EQ(hash.Count(), 4);
    EXPECT_EQ(hash.FindObject(u"alpha"), &a);
    EXPECT_EQ(hash.FindObject(u"BETA"), &b);
    EXPECT_EQ(hash.FindObject(u"\u00E9T\u00E9"), &c);
    EXPECT_EQ(hash.FindObject(u"epsilon"), &e);
    // Put in, they are no longer waiting for their objects.
    TNameHashList<TNamed>::TReadyNames more;
    more.Add(u"zeta", StrUpperTrimHash(u"zeta"), &e);
    hash.AddPending(std::move(more));
    hash.InsertPending();
    EXPECT_FALSE(hash.TakeReady(&e));
    EXPECT_TRUE(hash.DeleteName(u"beta"));
    EXPECT_EQ(hash.FindObject(u"Zeta"), &e);
    EXPECT_EQ(hash.FindObject(u"beta"), nullptr);
}

TEST(NameHashList, InitTakesBoundedRoomAndStartsEmpty) {
    TNameHashList<TNamed> hash(32768);
    TNamed a{1};
    hash.InsertName(u"x", &a);
    hash.Init(1 << 30);
    EXPECT_EQ(hash.Count(), 0);
    EXPECT_LE(hash.BucketCount(), 4096);  // grows with the names, not with the size asked for
    EXPECT_EQ(hash.FindObject(u"x"), nullptr);
    EXPECT_EQ(hash.Size(), 32768);
}

}  // namespace
}  // namespace molvex
