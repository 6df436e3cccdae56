/*
 * Checks a cache that keeps one item and its pointer per level, forming a path from level 0 down.
 * Check answers from that path and cuts it at a level whose item differs, after which Add fills it
 * again. Bind ties the path to an owner and a version, and binding anew drops what was held.
 */
#include <gtest/gtest.h>

#include "storage/RecordCache.h"

namespace molvex {
namespace {

TEST(RecordCacheTest, ThePathInvalidatesFromTheFirstLevelThatDiffers) {
    TRecordCache cache(3);
    uint32_t pointer = 99;
    for (int32_t level = 0; level < 3; ++level) EXPECT_FALSE(cache.Check(level, 0, pointer));
    // A miss overwrites the caller's 99 with 0, so no stale pointer survives it.
    EXPECT_EQ(pointer, 0u);
    cache.Add(0, 10, 100);
    cache.Add(1, 20, 200);
    EXPECT_EQ(cache.Last(), 1);
    ASSERT_TRUE(cache.Check(0, 10, pointer));
    EXPECT_EQ(pointer, 100u);
    ASSERT_TRUE(cache.Check(1, 20, pointer));
    EXPECT_EQ(pointer, 200u);
    EXPECT_FALSE(cache.Check(2, 30, pointer));  // never filled
    // Another item on level 0: that level and every deeper one are invalid, even for the item they held.
    EXPECT_FALSE(cache.Check(0, 11, pointer));
    EXPECT_EQ(cache.Last(), -1);
    EXPECT_FALSE(cache.Check(1, 20, pointer));
    cache.Add(0, 11, 110);
    cache.Clear();
    EXPECT_FALSE(cache.Check(0, 11, pointer));
}

TEST(RecordCacheTest, ServesOneOwnerAndVersion) {
    TRecordCache cache;
    int owner = 0, other = 0;
    EXPECT_FALSE(cache.Serves(&owner, 0));
    cache.Bind(&owner, 4, 2);
    EXPECT_EQ(cache.Size(), 2);
    EXPECT_TRUE(cache.Serves(&owner, 4));
    EXPECT_FALSE(cache.Serves(&owner, 5));
    EXPECT_FALSE(cache.Serves(&other, 4));
    cache.Add(1, 7, 70);
    // Owner and size stay the same; the new version alone must drop the entry.
    cache.Bind(&owner, 5, 2);
    uint32_t pointer = 0;
    EXPECT_FALSE(cache.Check(1, 7, pointer));
}

}  // namespace
}  // namespace molvex
