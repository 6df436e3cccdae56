// The code columns kept current by the ordering that merges new records in: after every kind of
// write the kept columns equal a fresh build field by field, and a scan over them answers as the
// walk does.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "storage/ConsolidationStorage.h"
#include "storage/RecordColumns.h"
#include "storage/Storage.h"
#include "storage/StorageSelect.h"

namespace molvex {
namespace {

using TKey = std::vector<int32_t>;

TStorageDimension Dimension(int32_t number) {
    TStorageDimension dimension;
    dimension.Number = number;
    return dimension;
}

// The kept columns against a build from the records as they stand: dictionaries, widths, every
// code, and the facts of every Double.
void ExpectLikeBuild(const TStorage& storage) {
    const TRecordColumns& kept = storage.Columns();
    TRecordColumns fresh;
    fresh.Build(storage, false);
    ASSERT_EQ(kept.Version(), storage.Version());
    ASSERT_EQ(kept.Count(), fresh.Count());
    ASSERT_EQ(kept.LevelsCount(), fresh.LevelsCount());
    for (int32_t level = 0; level < fresh.LevelsCount(); ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        ASSERT_EQ(kept.Dictionary(level), fresh.Dictionary(level));
        ASSERT_EQ(kept.Width(level), fresh.Width(level));
        for (uint32_t position = 0; position < fresh.Count(); ++position)
            ASSERT_EQ(kept.Code(level, position), fresh.Code(level, position)) << "position " << position;
    }
    for (int32_t field = 0; field < storage.DoublesCount(); ++field) {
        SCOPED_TRACE(testing::Message() << "field " << field);
        EXPECT_EQ(kept.Facts(field).Finite, fresh.Facts(field).Finite);
        EXPECT_EQ(kept.Facts(field).NegativeZero, fresh.Facts(field).NegativeZero);
        EXPECT_EQ(kept.Facts(field).Exponent, fresh.Facts(field).Exponent);
        EXPECT_EQ(kept.Facts(field).Bound, fresh.Facts(field).Bound);
    }
}

// One consolidation by levels 0 and 2 (Sum and Max of Amount), as cells of bits.
std::vector<std::vector<uint64_t>> Consolidate(const TStorage& storage, TConsolidationMethod method) {
    TStorageSelect selects;
    const auto add = [&](TSelectKind kind, int32_t source, TValueCalc calc, const char16_t* name) {
        TSelect select;
        select.Kind = kind;
        select.StorageIndex = source;
        select.Dimension = kind == TSelectKind::skDimension ? source + 1 : -1;
        select.ValueCalc = calc;
        select.Name = select.Caption = name;
        selects.AddSelect(select);
    };
    add(TSelectKind::skDimension, 0, TValueCalc::vcSet, u"D1");
    add(TSelectKind::skDimension, 2, TValueCalc::vcSet, u"D3");
    add(TSelectKind::skDouble, 0, TValueCalc::vcSum, u"Amount");
    add(TSelectKind::skDouble, 0, TValueCalc::vcMax, u"Amount");
    TConsolidationPlan plan;
    plan.Storage = &storage;
    plan.Selects = &selects;
    plan.Method = method;
    TConsolidationStorage result;
    EXPECT_TRUE(result.ConsolidateRecords(plan));
    EXPECT_EQ(result.Path() == TConsolidationPath::cpWalk, method == TConsolidationMethod::cmWalk);
    std::vector<std::vector<uint64_t>> rows;
    for (int64_t record = 0; record < result.Count(); ++record) {
        const auto at = static_cast<uint32_t>(record);
        std::vector<uint64_t>& row = rows.emplace_back();
        for (int32_t level = 0; level < result.LevelsCount(); ++level)
            row.push_back(static_cast<uint64_t>(result.Items(at)[level]));
        for (int32_t field = 0; field < 2; ++field) {
            const TAggregateDouble& cell = result.DoubleCell(at, field);
            const auto bits = [](double value) {
                return std::isnan(value) ? 0x7FF8000000000000ull : std::bit_cast<uint64_t>(value);
            };
            row.insert(row.end(), {bits(cell.Value), bits(cell.Sum), static_cast<uint64_t>(cell.Count)});
        }
    }
    return rows;
}

class RecordColumnsKeptTest : public testing::Test {
protected:
    void SetUp() override {
        for (int32_t level = 0; level < 3; ++level) FStorage.AddDimension(Dimension(level + 1));
        FStorage.AddDouble(u"Amount", TValueCalc::vcSet);
        FStorage.AddDouble(u"Price", TValueCalc::vcSet);
    }

    void Write(const TKey& key, double amount, double price = 1) {
        bool isNew = false;
        const TStorageDouble doubles[] = {{0, amount}, {1, price}};
        FStorage.SetRecord(key, doubles, {}, false, isNew);
    }

    // Records on level-0 items [first, first + spread), even level-1 items 100..158, level-2 items
    // 0..39, with amounts on a quarter grid.
    void Fill(int32_t count, int32_t first, int32_t spread) {
        for (int32_t index = 0; index < count; ++index)
            Write({first + static_cast<int32_t>(FRandom() % spread), 100 + 2 * static_cast<int32_t>(FRandom() % 30),
                   static_cast<int32_t>(FRandom() % 40)},
                  static_cast<double>(FRandom() % 4000) * 0.25 - 500);
    }

    // Orders the storage; kept tells whether the columns must have come through the ordering (no
    // build by the reader). Then the columns equal a build and the scan answers as the walk.
    void Check(const char* step, bool kept) {
        SCOPED_TRACE(step);
        FStorage.Order();
        EXPECT_EQ(FStorage.ColumnsKept(), kept);
        ExpectLikeBuild(FStorage);
        const auto walked = Consolidate(FStorage, TConsolidationMethod::cmWalk);
        EXPECT_FALSE(walked.empty());
        EXPECT_EQ(Consolidate(FStorage, TConsolidationMethod::cmScan), walked);
    }

    TStorage FStorage;
    std::mt19937 FRandom{7};
};

TEST_F(RecordColumnsKeptTest, AppendedRecordsKeepOrRemapTheCodes) {
    Fill(4000, 10, 20);
    Check("built", false);
    // Level 0 gains an item above all, lower levels only items they hold: codes appended.
    Write({30, 100, 0}, 1);
    Write({30, 158, 39}, 2.5);
    Check("items above", true);
    // A level-1 item between held ones shifts the ranks above it; -0.0 joins the facts.
    Write({31, 101, 5}, -0.0);
    Write({31, 159, 5}, 3);
    Check("an item between", true);
    // Level 2 passes 256 items: its codes widen to 2 bytes.
    EXPECT_EQ(FStorage.Columns().Width(2), 1);
    for (int32_t item = 1000; item < 1300; ++item) Write({32, 100, item}, 0.5);
    Check("wider codes", true);
    EXPECT_EQ(FStorage.Columns().Width(2), 2);
    // A value written into an ordered record leaves its field's facts conservative; the next append
    // computes them exactly again.
    Write({30, 100, 0}, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(FStorage.Columns().Facts(0).Finite);
    Write({30, 100, 0}, 1);
    Write({40, 100, 0}, 1);
    Check("a value written, then an append", true);
    EXPECT_TRUE(FStorage.Columns().Facts(0).Finite);
}

TEST_F(RecordColumnsKeptTest, MergedAndRemovedRecordsRewriteTheCodes) {
    Fill(4000, 10, 20);
    Write({12, 102, 3}, 1);
    Check("built", false);
    // New records among the held ones, with new items on every level, and a value off the grid
    // written into a held record.
    Write({15, 121, 7}, 1.5);
    Write({15, 100, 55}, 2);
    Write({5, 100, 0}, 3);
    Write({10, 100, 0}, 0.1);
    FStorage.SetDoubleValue(FStorage.GetRecord(TKey{12, 102, 3}), 1, std::numeric_limits<double>::infinity());
    Check("records between", true);
    EXPECT_EQ(FStorage.Columns().Facts(0).Exponent, -55);
    EXPECT_FALSE(FStorage.Columns().Facts(1).Finite);
    // Every record of a level-1 item removed: the item leaves the dictionary, the ranks above move.
    EXPECT_GT(FStorage.DeleteRecords([](int32_t level, int32_t item) { return level != 1 || item == 102; },
                                     [](const int32_t*, uint32_t) { return true; }),
              0);
    Check("an item removed", true);
    EXPECT_TRUE(FStorage.Columns().Facts(1).Finite);
    EXPECT_FALSE(
        std::binary_search(FStorage.Columns().Dictionary(1).begin(), FStorage.Columns().Dictionary(1).end(), 102));
    // Removals and new records in one ordering; the record off the grid goes.
    EXPECT_TRUE(FStorage.DeleteRecord(TKey{10, 100, 0}));
    EXPECT_TRUE(FStorage.DeleteRecord(TKey{5, 100, 0}));
    Write({11, 99, 1}, 4);
    Check("removed and added", true);
    EXPECT_EQ(FStorage.Columns().Facts(0).Exponent, -2);
    // Codes that narrow when a removal takes a level back under 256 items.
    for (int32_t item = 1000; item < 1300; ++item) Write({40, 100, item}, 0.5);
    Check("wide", true);
    EXPECT_EQ(FStorage.Columns().Width(2), 2);
    FStorage.DeleteRecords([](int32_t level, int32_t item) { return level != 0 || item == 40; },
                           [](const int32_t*, uint32_t) { return true; });
    Check("narrow again", true);
    EXPECT_EQ(FStorage.Columns().Width(2), 1);
    // A cleared table builds its columns anew.
    FStorage.Clear();
    Fill(50, 1, 3);
    Check("cleared", false);
    Write({2, 103, 1}, 1);
    Check("after the clear", true);
}

// Enough records for the ordering and the codes to run in parts on the pool.
TEST_F(RecordColumnsKeptTest, AMergeInPartsKeepsTheCodes) {
    Fill(300000, 10, 200);
    ASSERT_GE(FStorage.Count(), 131072);
    FStorage.Columns(true);
    // New level-0 items below, among and above the held ones; every record of item 20 removed.
    Fill(2000, 0, 80);
    for (int32_t middle = 100; middle < 160; middle += 2)
        for (int32_t last = 0; last < 40; ++last) FStorage.DeleteRecord(TKey{20, middle, last});
    FStorage.Order(true);
    EXPECT_TRUE(FStorage.ColumnsKept());
    ExpectLikeBuild(FStorage);
    const std::vector<int32_t>& first = FStorage.Columns().Dictionary(0);
    EXPECT_FALSE(std::binary_search(first.begin(), first.end(), 20));
    EXPECT_EQ(first.size(), 209u);
}

}  // namespace
}  // namespace molvex
