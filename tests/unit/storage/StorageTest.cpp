#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "storage/RecordCache.h"
#include "storage/Storage.h"
#include "storage/StorageDelta.h"

namespace molvex {
namespace {

using TKey = std::vector<int32_t>;

TStorageDimension Dimension(int32_t number, bool date = false, bool dateNumber = false) {
    TStorageDimension dimension;
    dimension.Number = number;
    dimension.IsDate = date || dateNumber;
    dimension.IsDateNumber = dateNumber;
    return dimension;
}

// A storage of that many levels (dimension numbers from 1), with a Double field Amount of the given
// kind and a String field Note set as it comes.
void Shape(TStorage& storage, int32_t levels, TValueCalc kind = TValueCalc::vcSum) {
    for (int32_t level = 0; level < levels; ++level) storage.AddDimension(Dimension(level + 1));
    storage.AddDouble(u"Amount", kind);
    storage.AddString(u"Note");
}

TRecordRef Write(TStorage& storage, const TKey& items, double amount, bool* isNew = nullptr,
                 const TString& note = NoStringValue) {
    bool added = false;
    const TStorageDouble doubles[] = {{0, amount}};
    const TStorageString strings[] = {{0, note}};
    const TRecordRef record = storage.SetRecord(items, doubles, strings, false, added);
    if (isNew != nullptr) *isNew = added;
    return record;
}

const auto kAll = [](int32_t, int32_t) { return true; };

// Every record in walk order, with its Amount.
std::vector<std::pair<TKey, double>> Records(const TStorage& storage) {
    std::vector<std::pair<TKey, double>> records;
    storage.Walk(kAll, [&](const int32_t* items, uint32_t position) {
        records.emplace_back(TKey(items, items + storage.DimensionsCount()), storage.DoubleColumn(0)[position]);
    });
    return records;
}

std::vector<TKey> Keys(const TStorage& storage) {
    std::vector<TKey> keys;
    for (const auto& [key, amount] : Records(storage)) keys.push_back(key);
    return keys;
}

TEST(StorageTest, StructureAndDateLevels) {
    TStorage storage;
    EXPECT_EQ(storage.LastLevel(), -1);
    EXPECT_EQ(storage.Count(), 0);
    EXPECT_EQ(storage.CellsCount(), 0);
    EXPECT_EQ(storage.AddDimension(Dimension(1000)), 0);
    EXPECT_EQ(storage.DateDimension(), -1);
    EXPECT_EQ(storage.TimeDimension(), -1);
    EXPECT_EQ(storage.AddDimension(Dimension(7, true)), 1);
    EXPECT_EQ(storage.DateDimension(), 1);
    EXPECT_EQ(storage.DeleteDimension(1000), 0);
    EXPECT_EQ(storage.DateDimension(), 0);
    EXPECT_EQ(storage.DeleteDimension(1000), -1);

    // A date-number dimension (a weekday) is a date level, but no other date dimension converts to it.
    TStorage weekdays;
    weekdays.AddDimension(Dimension(1000));
    weekdays.AddDimension(Dimension(12, false, true));
    EXPECT_EQ(weekdays.DateDimension(), 1);
    EXPECT_EQ(weekdays.FindDateDimension(false), -1);
}

TEST(StorageTest, FieldLookups) {
    TStorage storage;
    storage.AddDimension(Dimension(1));
    storage.AddDouble(u"Amount", TValueCalc::vcSum);
    storage.AddDouble(u"Amount", TValueCalc::vcMax, true);
    storage.AddString(u"amount");
    storage.AddString(u"Note");
    EXPECT_EQ(storage.FindDouble(u"  aMOUNT "), 0);
    EXPECT_EQ(storage.FindDouble(u"Amount", TValueCalc::vcMax), 1);
    EXPECT_EQ(storage.FindNoGroupDouble(u"Amount", TValueCalc::vcMax), -1);
    EXPECT_EQ(storage.FindString(u"Note"), 1);
    TStorageFieldKind kind = TStorageFieldKind::fkDimension;
    int32_t index = -1;
    ASSERT_TRUE(storage.FindField(u"AMOUNT", kind, index));
    EXPECT_EQ(kind, TStorageFieldKind::fkDouble);  // the Double field before the String of that name
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(storage.FindField(u"note", kind, index));
    EXPECT_EQ(kind, TStorageFieldKind::fkString);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(storage.FindField(u"Other", kind, index));
    EXPECT_EQ(storage.CellsCount(), 0);
}

TEST(StorageTest, ChildrenStandInItemOrderAndARecordWrittenTwiceCountsOnce) {
    TStorage storage;
    Shape(storage, 2);
    bool isNew = false;
    for (const int32_t item : {5, 1, 3}) {
        Write(storage, {9, item}, item, &isNew);
        EXPECT_TRUE(isNew);
    }
    Write(storage, {9, 3}, 10, &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(storage.Count(), 3);
    EXPECT_EQ(storage.CellsCount(), 6);
    EXPECT_EQ(Records(storage), (std::vector<std::pair<TKey, double>>{{{9, 1}, 1}, {{9, 3}, 13}, {{9, 5}, 5}}));
    ASSERT_EQ(storage.LevelSize(0), 1u);
    EXPECT_EQ(storage.FindNode(1, storage.ChildBegin(0, 0), storage.ChildEnd(0, 0), 4), TStorage::kNoNode);
    EXPECT_EQ(storage.FindNode(1, storage.ChildBegin(0, 0), storage.ChildEnd(0, 0), 5), 2u);

    // Once ordered, a write of an ordered record is found there and is not new either.
    Write(storage, {9, 5}, 1, &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(storage.Count(), 3);
    EXPECT_EQ(storage.DoubleValue(storage.GetRecord(TKey{9, 5}), 0), 6);
}

TEST(StorageTest, WriteKeepsTheOldValueAndAddsOrCombines) {
    TStorage storage;
    Shape(storage, 2, TValueCalc::vcMax);
    storage.AddString(u"Sum", TValueCalc::vcSum);
    TStorageValue old;
    bool isNew = false;
    const TStorageDouble first[] = {{0, -4}};
    const TStorageString firstTexts[] = {{0, u"a"}, {1, u"x"}};
    storage.SetRecord(TKey{1, 2}, first, firstTexts, false, isNew, &old);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(old.Doubles, (std::vector<double>{0}));  // a new record hands back 0 and empty texts
    EXPECT_EQ(old.Strings, (TStringList{u"", u""}));
    EXPECT_EQ(storage.DoubleValue(storage.GetRecord(TKey{1, 2}), 0), -4);  // Max takes a new record's value

    const TStorageDouble second[] = {{0, -6}};
    const TStorageString secondTexts[] = {{0, u"b"}, {1, u"y"}};
    TRecordRef record = storage.SetRecord(TKey{1, 2}, second, secondTexts, false, isNew, &old);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(old.Doubles, (std::vector<double>{-4}));
    EXPECT_EQ(old.Strings, (TStringList{u"a", u"x"}));
    EXPECT_EQ(storage.DoubleValue(record, 0), -4);
    EXPECT_EQ(storage.StringValue(record, 0), u"b");
    EXPECT_EQ(storage.StringValue(record, 1), u"x...");

    // The additive write ignores the kinds.
    record = storage.SetRecord(TKey{1, 2}, second, secondTexts, true, isNew);
    EXPECT_EQ(storage.DoubleValue(record, 0), -10);
    EXPECT_EQ(storage.StringValue(record, 0), u"bb");
    EXPECT_EQ(storage.StringValue(record, 1), u"x...y");
    // Texts are kept once per field: "", "a", "b" and "bb".
    EXPECT_EQ(storage.StringPool(0).Count(), 4);
    EXPECT_EQ(storage.StringId(record, 0), storage.StringPool(0).Find(u"bb"));
}

TEST(StorageTest, WalkIsInItemOrderAtEveryLevelAcrossOrderedAndNewRecords) {
    TStorage storage;
    Shape(storage, 3);
    const std::vector<TKey> first = {{2, 9, 1}, {1, 5, 5}, {2, 1, 7}, {1, 5, 2}};
    for (const TKey& key : first) Write(storage, key, 1);
    storage.Order();
    EXPECT_TRUE(storage.Ordered());
    // New records before, between and after the ordered ones, and under existing nodes.
    const std::vector<TKey> second = {{0, 1, 1}, {1, 5, 3}, {3, 0, 0}, {2, 9, 0}, {1, 6, 1}};
    for (const TKey& key : second) Write(storage, key, 1);
    EXPECT_FALSE(storage.Ordered());
    std::vector<TKey> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Keys(storage), expected);
    EXPECT_EQ(storage.LevelSize(0), 4u);
    EXPECT_EQ(storage.LevelSize(1), 6u);
    EXPECT_EQ(storage.LevelSize(2), 9u);
}

// Batches that each come after every ordered record are appended to the ordered ones, also under
// the last nodes of the upper levels.
TEST(StorageTest, AppendsInKeyOrder) {
    TStorage storage;
    Shape(storage, 3);
    std::vector<std::pair<TKey, double>> expected;
    for (int32_t batch = 0; batch < 5; ++batch) {
        for (int32_t i = 0; i < 20; ++i) {
            const TKey key = {batch / 2, batch * 20 + i, i % 3};
            Write(storage, key, i);
            expected.emplace_back(key, i);
        }
        EXPECT_EQ(Records(storage), expected) << batch;
    }
    EXPECT_EQ(storage.LevelSize(0), 3u);
    EXPECT_EQ(storage.LevelSize(1), 100u);
}

TEST(StorageTest, ARefusedNodeSkipsItsWholeSubtree) {
    TStorage storage;
    Shape(storage, 3);
    for (const TKey& key : std::vector<TKey>{{1, 1, 1}, {1, 2, 1}, {2, 1, 1}, {2, 2, 2}, {3, 1, 1}})
        Write(storage, key, 1);
    std::vector<std::pair<int32_t, int32_t>> asked;
    std::vector<TKey> visited;
    storage.Walk(
        [&](int32_t level, int32_t item) {
            asked.emplace_back(level, item);
            return !(level == 0 && item == 2) && !(level == 1 && item == 2);
        },
        [&](const int32_t* items, uint32_t) { visited.push_back(TKey(items, items + 3)); });
    EXPECT_EQ(visited, (std::vector<TKey>{{1, 1, 1}, {3, 1, 1}}));
    // Nothing below a refused node is even asked for: on level 1 the children of 1 and 3, on level 2
    // those of (1, 1) and (3, 1).
    std::vector<int> asks(3);
    for (const auto& entry : asked) ++asks[static_cast<size_t>(entry.first)];
    EXPECT_EQ(asks, (std::vector<int>{3, 3, 2}));

    // The nodes of one level, no deeper.
    std::vector<TKey> nodes;
    storage.WalkNodes(1, kAll, [&](const int32_t* items, uint32_t) { nodes.push_back(TKey(items, items + 2)); });
    EXPECT_EQ(nodes, (std::vector<TKey>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}}));
    EXPECT_EQ(storage.GetItems(1), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(storage.GetItems(2), (std::vector<int32_t>{1, 2}));
}

TEST(StorageTest, DeletesKeepTheOrderAndDropEmptiedNodes) {
    TStorage storage;
    Shape(storage, 2);
    for (const TKey& key : std::vector<TKey>{{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}}) Write(storage, key, 1);
    storage.Order();
    Write(storage, {2, 5}, 1);
    Write(storage, {4, 1}, 1);
    EXPECT_TRUE(storage.DeleteRecord(TKey{2, 1}));  // ordered
    EXPECT_TRUE(storage.DeleteRecord(TKey{4, 1}));  // not yet ordered
    EXPECT_FALSE(storage.DeleteRecord(TKey{4, 1}));
    EXPECT_FALSE(storage.DeleteRecord(TKey{9, 9}));
    EXPECT_EQ(storage.Count(), 5);
    EXPECT_EQ(storage.GetRecord(TKey{2, 1}), kNoRecord);
    EXPECT_EQ(Keys(storage), (std::vector<TKey>{{1, 1}, {1, 2}, {2, 5}, {3, 1}, {3, 2}}));
    EXPECT_EQ(storage.LevelSize(0), 3u);  // node 4 went with its only record

    EXPECT_EQ(storage.DeleteRecords(kAll, [](const int32_t* items, uint32_t) { return items[1] == 1; }), 2);
    EXPECT_EQ(Keys(storage), (std::vector<TKey>{{1, 2}, {2, 5}, {3, 2}}));

    // A removed record written again is new, with nothing of its old values.
    bool isNew = false;
    Write(storage, {1, 2}, 1);
    ASSERT_TRUE(storage.DeleteRecord(TKey{1, 2}));
    const TRecordRef record = Write(storage, {1, 2}, 4, &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(storage.DoubleValue(record, 0), 4);
    EXPECT_EQ(storage.Count(), 3);
    EXPECT_EQ(Records(storage), (std::vector<std::pair<TKey, double>>{{{1, 2}, 4}, {{2, 5}, 1}, {{3, 2}, 1}}));

    // One of two removed records comes back: the other stays removed.
    ASSERT_TRUE(storage.DeleteRecord(TKey{1, 2}));
    ASSERT_TRUE(storage.DeleteRecord(TKey{3, 2}));
    Write(storage, {1, 2}, 5, &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(Records(storage), (std::vector<std::pair<TKey, double>>{{{1, 2}, 5}, {{2, 5}, 1}}));
}

TEST(StorageTest, CleanRemovesEmptyRecordsAndClearKeepsTheStructure) {
    TStorage storage;
    Shape(storage, 2, TValueCalc::vcSet);
    Write(storage, {1, 1}, 0);
    Write(storage, {1, 2}, 0, nullptr, u"text");
    Write(storage, {2, 1}, 3);
    Write(storage, {2, 2}, std::numeric_limits<double>::quiet_NaN());  // a NaN is not empty
    EXPECT_EQ(storage.Clean(), 1);
    EXPECT_EQ(Keys(storage), (std::vector<TKey>{{1, 2}, {2, 1}, {2, 2}}));
    EXPECT_EQ(storage.Clear(), 3);
    EXPECT_EQ(storage.Count(), 0);
    EXPECT_EQ(storage.DimensionsCount(), 2);
    EXPECT_EQ(storage.DoublesCount(), 1);
    EXPECT_TRUE(Keys(storage).empty());
    // Levels change only without records.
    Write(storage, {1, 1}, 1);
    EXPECT_EQ(storage.AddDimension(Dimension(9)), -1);
    EXPECT_EQ(storage.DeleteDimension(1), -1);
    EXPECT_FALSE(storage.MoveDimension(false, 0));
    EXPECT_EQ(storage.DimensionsCount(), 2);
}

TEST(StorageTest, FieldsChangeWithRecords) {
    TStorage storage;
    Shape(storage, 1, TValueCalc::vcSet);
    Write(storage, {1}, 1);
    storage.Order();
    Write(storage, {2}, 2);  // still in the delta when the fields change
    storage.AddDouble(u"B");
    storage.AddDouble(u"C");
    const TStorageDouble values[] = {{1, 20}, {2, 30}};
    bool isNew = false;
    storage.SetRecord(TKey{2}, values, {}, false, isNew);
    EXPECT_EQ(storage.DoubleValue(storage.GetRecord(TKey{1}), 1), 0);
    storage.DeleteDoubles({0, 1});
    ASSERT_EQ(storage.DoublesCount(), 1);
    EXPECT_EQ(storage.Doubles()[0].Name, u"C");
    EXPECT_EQ(storage.DoubleValue(storage.GetRecord(TKey{2}), 0), 30);
    storage.AddDouble(u"D");
    storage.MoveDouble(false, 0);
    EXPECT_EQ(storage.Doubles()[0].Name, u"D");
    EXPECT_EQ(storage.DoubleValue(storage.GetRecord(TKey{2}), 1), 30);
    storage.MoveDouble(false, 1);  // the last one down: nothing
    EXPECT_EQ(storage.Doubles()[1].Name, u"C");
    // Values set as they are, on an ordered record and on one not yet ordered, survive the ordering.
    storage.SetStringValue(storage.GetRecord(TKey{1}), 0, u"one");
    Write(storage, {3}, 3);
    storage.SetStringValue(storage.GetRecord(TKey{3}), 0, u"three");
    storage.SetDoubleValue(storage.GetRecord(TKey{3}), 1, -1);
    storage.Order();
    EXPECT_EQ(storage.StringValue(storage.GetRecord(TKey{1}), 0), u"one");
    EXPECT_EQ(storage.StringValue(storage.GetRecord(TKey{3}), 0), u"three");
    EXPECT_EQ(storage.DoubleValue(storage.GetRecord(TKey{3}), 1), -1);
    ASSERT_TRUE(storage.DeleteRecord(TKey{3}));
    storage.DeleteStrings({0});
    EXPECT_EQ(storage.StringsCount(), 0);
    EXPECT_EQ(storage.Count(), 2);

    storage.KeepDerivationCounts(true);
    const TRecordRef record = storage.GetRecord(TKey{2});
    EXPECT_EQ(storage.DerivationCount(record), 0);
    storage.SetDerivationCount(record, 3);
    Write(storage, {0}, 1);
    EXPECT_EQ(storage.DerivationCount(storage.GetRecord(TKey{2})), 3);
    EXPECT_EQ(storage.DerivationCount(storage.GetRecord(TKey{0})), 0);
    storage.Order();
    EXPECT_EQ(storage.DerivationCount(storage.GetRecord(TKey{2})), 3);
}

TEST(StorageTest, TheCacheFindsSharedLevelsAndRepeatedRecords) {
    TStorage storage;
    Shape(storage, 3);
    Write(storage, {1, 1, 1}, 1);
    Write(storage, {1, 2, 1}, 1);
    storage.Order();
    TRecordCache cache;
    bool isNew = false;
    const TStorageDouble one[] = {{0, 1}};
    const std::vector<TKey> writes = {{1, 1, 1}, {1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {1, 3, 1}, {1, 3, 1}, {2, 1, 1}};
    const std::vector<bool> news = {false, false, true, false, true, false, true};
    for (size_t i = 0; i < writes.size(); ++i) {
        storage.SetRecordCache(writes[i], one, {}, cache, false, isNew);
        EXPECT_EQ(isNew, news[i]) << i;
    }
    EXPECT_EQ(cache.Last(), 2);
    // A cache left over from before the records were ordered is not trusted.
    storage.Order();
    storage.SetRecordCache(TKey{2, 1, 1}, one, {}, cache, false, isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(Records(storage), (std::vector<std::pair<TKey, double>>{
                                    {{1, 1, 1}, 3}, {{1, 1, 2}, 1}, {{1, 2, 1}, 2}, {{1, 3, 1}, 2}, {{2, 1, 1}, 2}}));
}

TEST(StorageTest, LoadSumsAddsTheAcceptedRecords) {
    TStorage storage;
    Shape(storage, 2);
    TStorageSumArray sums(2);
    sums[0].FieldIndex = 0;
    sums[0].Count = 1;
    sums[0].Sum = 0.5;
    storage.LoadSums(
        kAll, [](const int32_t*, uint32_t) { return true; }, sums);
    EXPECT_EQ(sums[0].Count, 1);  // no records: unchanged
    EXPECT_EQ(sums[0].Sum, 0.5);
    for (const TKey& key : std::vector<TKey>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}) Write(storage, key, key[0] * 10 + key[1]);
    storage.LoadSums([](int32_t level, int32_t item) { return level != 0 || item == 2; },
                     [&](const int32_t*, uint32_t position) { return storage.DoubleColumn(0)[position] != 22; }, sums);
    EXPECT_EQ(sums[0].Count, 2);
    EXPECT_EQ(sums[0].Sum, 21.5);
    EXPECT_EQ(sums[1].Count, 1);
    EXPECT_EQ(sums[1].Sum, 21);
}

// Item numbers whose ranges need more than 64 bits together, negative ones among them, are ordered
// by comparison rather than by the packed key.
TEST(StorageTest, WideItemRangesAreOrderedToo) {
    TStorage storage;
    Shape(storage, 3);
    std::mt19937 random(7);
    std::map<TKey, double> reference;
    const int32_t extremes[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
    for (int i = 0; i < 200; ++i) {
        TKey key(3);
        for (int32_t& item : key) item = i % 3 == 0 ? extremes[random() % 5] : static_cast<int32_t>(random());
        Write(storage, key, 1);
        reference[key] += 1;
    }
    std::vector<std::pair<TKey, double>> expected(reference.begin(), reference.end());
    EXPECT_EQ(Records(storage), expected);
}

// Keys that share their leading bits in large numbers: a level with two items far apart, then
// narrow ones, written in random order and ordered in one go.
TEST(StorageTest, ClusteredKeysAreOrdered) {
    TStorage storage;
    Shape(storage, 3);
    std::mt19937 random(11);
    std::map<TKey, double> reference;
    for (int i = 0; i < 10000; ++i) {
        const TKey key = {random() % 2 == 0 ? 0 : 1000000, static_cast<int32_t>(random() % 4096),
                          static_cast<int32_t>(random() % 4)};
        Write(storage, key, i % 7);
        reference[key] += i % 7;
    }
    std::vector<std::pair<TKey, double>> expected(reference.begin(), reference.end());
    EXPECT_EQ(Records(storage), expected);
}

// Random writes and removals over 3 to 5 levels, ordered now and then, against a map.
TEST(StorageTest, RandomWritesAndRemovalsMatchAMap) {
    for (int32_t levels = 3; levels <= 5; ++levels) {
        SCOPED_TRACE(levels);
        TStorage storage;
        Shape(storage, levels);
        std::map<TKey, double> reference;
        std::mt19937 random(static_cast<uint32_t>(levels));
        TRecordCache cache;
        TKey key(static_cast<size_t>(levels));
        for (int step = 0; step < 4000; ++step) {
            // Few items per level, so that records share their leading levels and collide.
            for (int32_t& item : key) item = static_cast<int32_t>(random() % 4) * 3 - 2;
            const int action = static_cast<int>(random() % 10);
            if (action < 6) {
                const double amount = static_cast<double>(random() % 100);
                bool isNew = false;
                const TStorageDouble doubles[] = {{0, amount}};
                if (action < 3) {
                    storage.SetRecord(key, doubles, {}, false, isNew);
                } else {
                    storage.SetRecordCache(key, doubles, {}, cache, false, isNew);
                }
                EXPECT_EQ(isNew, reference.count(key) == 0);
                reference[key] += amount;
            } else if (action < 9) {
                EXPECT_EQ(storage.DeleteRecord(key), reference.erase(key) == 1);
            } else {
                const TRecordRef record = storage.GetRecord(key);
                ASSERT_EQ(record != kNoRecord, reference.count(key) == 1);
                if (record != kNoRecord) {
                    EXPECT_EQ(storage.DoubleValue(record, 0), reference[key]);
                }
            }
            if (step % 997 == 0) storage.Order();
            ASSERT_EQ(storage.Count(), static_cast<int64_t>(reference.size()));
        }
        std::vector<std::pair<TKey, double>> expected(reference.begin(), reference.end());
        EXPECT_EQ(Records(storage), expected);
        // A walk that refuses one item on every level sees exactly the records without it.
        std::vector<std::pair<TKey, double>> filtered, walked;
        for (const auto& entry : expected)
            if (std::find(entry.first.begin(), entry.first.end(), 1) == entry.first.end()) filtered.push_back(entry);
        storage.Walk([](int32_t, int32_t item) { return item != 1; },
                     [&](const int32_t* items, uint32_t position) {
                         walked.emplace_back(TKey(items, items + levels), storage.DoubleColumn(0)[position]);
                     });
        EXPECT_EQ(walked, filtered);
    }
}

// Records in key order are appended straight to the ordered ones with their values as they are;
// anything else is refused, leaves the storage as it was, and goes through the general write.
TEST(StorageTest, AppendRecordTakesOnlyRecordsAfterTheLast) {
    const auto append = [](TStorage& storage, const TKey& items, double amount, const TString& note = u"") {
        const double doubles[] = {amount};
        const TString strings[] = {note};
        return storage.AppendRecord(items, doubles, strings, 0);
    };
    TStorage storage;
    // A Count field would count a write as 1: an appended record keeps the value it is given.
    Shape(storage, 3, TValueCalc::vcCount);
    const std::vector<TKey> keys = {{1, 1, 1}, {1, 1, 4}, {1, 2, 0}, {3, 0, 0}, {3, 0, 2}};
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(append(storage, keys[i], 5.0 + i, u"n")) << i;
    EXPECT_TRUE(storage.Ordered());
    EXPECT_EQ(storage.Count(), 5);
    EXPECT_EQ(storage.LevelSize(0), 2u);
    EXPECT_EQ(storage.LevelSize(1), 3u);
    EXPECT_EQ(storage.LevelSize(2), 5u);
    EXPECT_EQ(storage.ChildEnd(0, 0), 2u);
    EXPECT_EQ(storage.ChildEnd(1, 1), 3u);
    EXPECT_EQ(storage.ChildEnd(1, 2), 5u);
    const std::vector<std::pair<TKey, double>> appended = {
        {keys[0], 5}, {keys[1], 6}, {keys[2], 7}, {keys[3], 8}, {keys[4], 9}};
    EXPECT_EQ(Records(storage), appended);
    EXPECT_EQ(storage.StringValue(storage.GetRecord(keys[2]), 0), u"n");

    struct TCase {
        const char* Label;
        TKey Items;
    };
    const TCase refused[] = {{"equal to the last", {3, 0, 2}},
                             {"before the last on the last level", {3, 0, 1}},
                             {"before the last on an upper level", {2, 9, 9}},
                             {"before everything", {0, 0, 0}}};
    for (const TCase& c : refused) {
        const uint64_t version = storage.Version();
        EXPECT_FALSE(append(storage, c.Items, 1)) << c.Label;
        EXPECT_EQ(storage.Version(), version) << c.Label;
        EXPECT_EQ(Records(storage), appended) << c.Label;
    }
    // The general write finds the appended records and places the refused ones among them.
    bool isNew = true;
    Write(storage, keys[4], 1, &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(storage.DoubleValue(storage.GetRecord(keys[4]), 0), 10);
    Write(storage, {2, 9, 9}, 1, &isNew);
    EXPECT_TRUE(isNew);
    // With records waiting to be ordered, or removed ones marked, nothing is appended.
    EXPECT_FALSE(append(storage, {9, 9, 9}, 1));
    storage.Order();
    ASSERT_TRUE(storage.DeleteRecord(keys[0]));
    EXPECT_FALSE(append(storage, {9, 9, 9}, 1));
    // A removed record written again leaves no mark: appends go on, and so do later removals, also
    // of records beyond what the marks were made for.
    Write(storage, keys[0], 1);
    for (int32_t i = 0; i < 70; ++i) ASSERT_TRUE(append(storage, {9, i, 0}, 2)) << i;
    ASSERT_TRUE(storage.DeleteRecord(TKey{9, 69, 0}));
    EXPECT_EQ(storage.Count(), 75);
    EXPECT_EQ(storage.GetRecord(TKey{9, 69, 0}), kNoRecord);
    EXPECT_NE(storage.GetRecord(TKey{9, 68, 0}), kNoRecord);

    // No levels hold no record.
    TStorage empty;
    empty.AddDouble(u"Amount");
    empty.AddString(u"Note");
    EXPECT_FALSE(append(empty, {}, 1));
    EXPECT_EQ(empty.Count(), 0);
}

// An ordering in parts gives the arrays an ordering in one gives: from nothing, and appended after
// ordered records (sharing their last upper node), with Strings and derivation counts gathered too.
TEST(StorageTest, AnOrderingInPartsEqualsOneInOne) {
    const auto fill = [](TStorage& storage, bool parallel) {
        Shape(storage, 3);
        storage.KeepDerivationCounts(true);
        std::mt19937 random(5);
        const auto write = [&](const TKey& key) {
            const TRecordRef record = Write(storage, key, key[2], nullptr, key[1] % 3 == 0 ? u"x" : u"y");
            storage.SetDerivationCount(record, key[0]);
        };
        for (int i = 0; i < 1000; ++i)
            write({static_cast<int32_t>(random() % 10), static_cast<int32_t>(random() % 100),
                   static_cast<int32_t>(random() % 10)});
        storage.Order();
        // Enough records for the ordering to take parts, all after the ordered ones.
        for (int i = 0; i < 140000; ++i)
            write({9 + static_cast<int32_t>(random() % 40), 100 + static_cast<int32_t>(random() % 5000),
                   static_cast<int32_t>(random() % 1000)});
        storage.Order(parallel);
    };
    TStorage one, parts;
    fill(one, false);
    fill(parts, true);
    ASSERT_EQ(parts.Count(), one.Count());
    for (int32_t level = 0; level < 3; ++level) {
        ASSERT_EQ(parts.LevelSize(level), one.LevelSize(level)) << level;
        const uint32_t size = one.LevelSize(level);
        EXPECT_TRUE(std::equal(one.LevelItems(level), one.LevelItems(level) + size, parts.LevelItems(level)));
        if (level == 2) continue;
        for (uint32_t node = 0; node < size; ++node) {
            ASSERT_EQ(parts.ChildEnd(level, node), one.ChildEnd(level, node)) << level << " " << node;
        }
    }
    const size_t count = static_cast<size_t>(one.Count());
    EXPECT_TRUE(std::equal(one.DoubleColumn(0), one.DoubleColumn(0) + count, parts.DoubleColumn(0)));
    for (uint32_t record = 0; record < count; ++record) {
        ASSERT_EQ(parts.StringValue(record, 0), one.StringValue(record, 0)) << record;
        ASSERT_EQ(parts.DerivationCount(record), one.DerivationCount(record)) << record;
    }
}

// Room taken in parts keeps the values: those an array held before it moved, and those it holds
// when it only touches its room past them.
TEST(StorageTest, RoomInPartsKeepsTheValues) {
    const size_t large = TLargeAllocatorBase::kLargeBytes / sizeof(int64_t) * 2;
    EXPECT_EQ(TouchParts(4096), 1u) << "a few pages are touched where they are used";
    TLargeVector<int64_t> values;
    for (int64_t value = 0; value < 5000; ++value) values.push_back(value * 7 - 3);
    ReserveInParts(values, large, 4);
    ASSERT_GE(values.capacity(), large);
    ASSERT_EQ(values.size(), 5000u);
    for (int64_t value = 0; value < 5000; ++value) ASSERT_EQ(values[static_cast<size_t>(value)], value * 7 - 3);
    values.resize(large / 2, 11);
    const int64_t* data = values.data();
    ReserveInParts(values, large, 4);
    EXPECT_EQ(values.data(), data) << "an array with room enough stays where it is";
    EXPECT_EQ(values.size(), large / 2);
    EXPECT_EQ(values[4999], 4999 * 7 - 3);
    EXPECT_EQ(values[large / 2 - 1], 11);
}

// A delta large enough that its arrays move into pages touched in parts and touch the pages of the
// rows to come in parts keeps every row's items and values, and finds each row again.
TEST(StorageTest, ALargeDeltaKeepsItsRows) {
    constexpr uint32_t kRows = 1200000;
    TStorageDelta delta;
    delta.Reset(2, 4, 0, false);
    for (uint32_t index = 0; index < kRows; ++index) {
        const int32_t items[] = {static_cast<int32_t>(index % 1009), static_cast<int32_t>(index / 1009)};
        bool isNew = false;
        const uint32_t row = delta.FindOrAdd(items, isNew);
        ASSERT_TRUE(isNew);
        double* values = delta.Doubles(row);
        for (int field = 0; field < 4; ++field) values[field] = index * 4.0 + field;
    }
    ASSERT_EQ(delta.Count(), kRows);
    for (uint32_t index = 0; index < kRows; ++index) {
        const int32_t items[] = {static_cast<int32_t>(index % 1009), static_cast<int32_t>(index / 1009)};
        const uint32_t row = delta.Find(items);
        ASSERT_EQ(row, index);
        ASSERT_EQ(delta.Items(row)[0], items[0]);
        ASSERT_EQ(delta.Items(row)[1], items[1]);
        for (int field = 0; field < 4; ++field) ASSERT_EQ(delta.Doubles(row)[field], index * 4.0 + field) << index;
    }
}

// Readers that find the storage unordered at the same time: one orders it, the others wait for it.
TEST(StorageTest, ReadersOrderOnce) {
    TStorage storage;
    Shape(storage, 2);
    for (int32_t i = 0; i < 5000; ++i) Write(storage, {(i * 7919) % 101, i}, 1);
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 4; ++reader) {
        readers.emplace_back([&] {
            int64_t count = 0;
            int32_t previous = -1;
            storage.Walk(kAll, [&](const int32_t* items, uint32_t) {
                if (items[0] < previous) ++wrong;
                previous = items[0];
                ++count;
            });
            if (count != 5000 || storage.GetRecord(TKey{0, 0}) == kNoRecord) ++wrong;
        });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace molvex
