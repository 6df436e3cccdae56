// The engine's consolidation through its typed API: result levels and fields from the selects,
// the aggregation of every admitted source record, the parallel fill against the sequential one
// and against a reference aggregation written here, and the answer rows with their sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <vector>

#include "foundation/UtilString.h"
#include "storage/ConsolidationSort.h"
#include "storage/ConsolidationStorage.h"
#include "storage/ConsolidationVisual.h"
#include "storage/Storage.h"
#include "storage/StorageFieldsFilter.h"
#include "storage/StorageItemsFilter.h"
#include "storage/StorageSelect.h"

namespace molvex {
namespace {

using TKey = std::vector<int32_t>;

// A source whose level i has dimension number i + 1, with the Double fields Amount and Price and
// the String field Note.
class TSource {
public:
    explicit TSource(int32_t levels) {
        for (int32_t level = 0; level < levels; ++level) {
            TStorageDimension dimension;
            dimension.Number = level + 1;
            Storage.AddDimension(dimension);
        }
        Storage.AddDouble(u"Amount", TValueCalc::vcSum);
        Storage.AddDouble(u"Price", TValueCalc::vcSum);
        Storage.AddString(u"Note");
    }
    void Add(const TKey& items, double amount, double price = 0, const TString& note = TString()) {
        bool isNew = false;
        const TStorageDouble doubles[] = {{0, amount}, {1, price}};
        const TStorageString strings[] = {{0, note}};
        Storage.SetRecord(items, doubles, strings, false, isNew);
    }

    TStorage Storage;
};

TSelect Dimension(int32_t level, const TItemConversion* conversion = nullptr, int32_t dimension = -1) {
    TSelect select;
    select.Kind = TSelectKind::skDimension;
    select.StorageIndex = level;
    select.Dimension = dimension >= 0 ? dimension : level + 1;
    select.Conversion = conversion;
    select.Name = u"D" + IntToStr(select.Dimension);
    select.Caption = select.Name;
    return select;
}

TSelect Field(TValueCalc kind, int32_t field = 0, TSelectKind selectKind = TSelectKind::skDouble) {
    TSelect select;
    select.Kind = selectKind;
    select.StorageIndex = field;
    select.ValueCalc = kind;
    select.Name = selectKind == TSelectKind::skString ? u"Note" : field == 0 ? u"Amount" : u"Price";
    select.Caption = select.Name + ValueCalcToText(kind);
    return select;
}

// A CountItems select counting the items of a level.
TSelect CountItems(int32_t level) {
    TSelect select = Field(TValueCalc::vcCountItems);
    select.StorageIndex = level;
    select.Name = u"D" + IntToStr(level + 1);
    select.Caption = u"Count" + select.Name;
    return select;
}

TSelect Grouped(TSelect select, int32_t level, std::vector<int32_t> items) {
    TSelectGroup& group = select.AddGroup(level, nullptr, level + 1);
    for (const int32_t item : items) group.AddItem(item);
    return select;
}

TConsolidationPlan Plan(const TSource& source, TStorageSelect& selects, bool parallel = false, int32_t threads = 1) {
    TConsolidationPlan plan;
    plan.Storage = &source.Storage;
    plan.Selects = &selects;
    plan.Parallel = parallel;
    plan.Threads = threads;
    return plan;
}

// One answer row as the selects show it; Doubles compare bit for bit.
struct TRow {
    TKey Items;
    std::vector<uint64_t> Bits;
    TStringList Strings;
    bool operator==(const TRow&) const = default;
};

void PrintTo(const TRow& row, std::ostream* out) {
    *out << "{";
    for (const int32_t item : row.Items) *out << item << " ";
    *out << "|";
    for (const uint64_t bits : row.Bits) *out << " " << std::bit_cast<double>(bits);
    for (const TString& text : row.Strings) *out << " '" << StrToUtf8(text) << "'";
    *out << "}";
}

std::vector<TRow> Rows(const TConsolidationStorage& result, const TStorageSelect& selects) {
    std::vector<TRow> rows;
    for (const uint32_t record : result.Rows()) {
        TRow& row = rows.emplace_back();
        for (const TSelect& select : selects.List()) {
            if (select.Kind == TSelectKind::skDimension) row.Items.push_back(result.SelectItem(record, select));
            if (select.Kind == TSelectKind::skDouble)
                row.Bits.push_back(std::bit_cast<uint64_t>(result.SelectDouble(record, select)));
            if (select.Kind == TSelectKind::skString) row.Strings.push_back(result.SelectString(record, select));
        }
    }
    return rows;
}

// The rows of a consolidation of the selects, in the records' order.
std::vector<TRow> Consolidate(const TConsolidationPlan& plan, TConsolidationStorage& result) {
    EXPECT_TRUE(result.ConsolidateRecords(plan));
    result.LoadRows(nullptr, nullptr);
    return Rows(result, *plan.Selects);
}

std::vector<double> Values(const TConsolidationStorage& result, const TSelect& select) {
    std::vector<double> values;
    for (const uint32_t record : result.Rows()) values.push_back(result.SelectDouble(record, select));
    return values;
}

std::vector<TKey> Keys(const TConsolidationStorage& result, const TStorageSelect& selects) {
    std::vector<TKey> keys;
    for (const TRow& row : Rows(result, selects)) keys.push_back(row.Items);
    return keys;
}

TEST(ConsolidationTest, ResultLevelsFollowTheSourceAndColumnsTheSelects) {
    // Region (level 0) and Product (level 1); DIMENSION=Product,Region.
    TSource source(2);
    source.Add({11, 21}, 1);
    source.Add({10, 22}, 2);
    source.Add({10, 21}, 4);
    source.Add({11, 21}, 8);
    TStorageSelect selects;
    selects.AddSelect(Dimension(1));
    selects.AddSelect(Dimension(0));
    selects.AddSelect(Field(TValueCalc::vcSum));
    TConsolidationStorage result;
    const std::vector<TRow> rows = Consolidate(Plan(source, selects), result);
    EXPECT_EQ(result.Levels(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(selects[0].NewStorageIndex, 1);
    EXPECT_EQ(selects[1].NewStorageIndex, 0);
    // Rows by Region, then Product; each row's items in select order.
    EXPECT_EQ(Keys(result, selects), (std::vector<TKey>{{21, 10}, {22, 10}, {21, 11}}));
    EXPECT_EQ(Values(result, selects[2]), (std::vector<double>{4, 2, 9}));
    EXPECT_EQ(result.GetRecord(TKey{11, 21}), 2u);
    EXPECT_EQ(result.GetRecord(TKey{11, 22}), kNoRecord);
    EXPECT_EQ(result.GetItems(1), (std::vector<int32_t>{21, 22}));
}

TEST(ConsolidationTest, SelectsShareLevelsAndFieldsOfTheSameTarget) {
    // Level 1 holds days (yyyymmdd), converted to months and years.
    TItemConversion months{20240101, {}};
    TItemConversion years{20240101, {}};
    for (int32_t day = 20240101; day <= 20240229; ++day) {
        months.Numbers.push_back(day % 100 >= 1 && day % 100 <= 31 ? day / 100 : -1);
        years.Numbers.push_back(day / 10000);
    }
    TSource source(2);
    source.Add({1, 20240105}, 1);
    source.Add({1, 20240210}, 2);
    source.Add({2, 20240211}, 4);
    TStorageSelect selects;
    selects.AddSelect(Dimension(1, &months, 50));
    selects.AddSelect(Dimension(1, &years, 60));
    selects.AddSelect(Dimension(1, &months, 50));
    selects.AddSelect(Field(TValueCalc::vcSum));
    selects.AddSelect(Field(TValueCalc::vcSum));
    selects.AddSelect(Grouped(Field(TValueCalc::vcSum), 0, {1}));
    selects.AddSelect(Field(TValueCalc::vcMax));
    TConsolidationStorage result;
    const std::vector<TRow> rows = Consolidate(Plan(source, selects), result);

    // Month and Year each get a level; the second Month shares the first one's.
    EXPECT_EQ(result.Levels(), (std::vector<int32_t>{50, 60}));
    EXPECT_TRUE(selects[0].NewActive && selects[1].NewActive);
    EXPECT_FALSE(selects[2].NewActive);
    EXPECT_EQ(selects[2].NewStorageIndex, 0);
    // Two SUMs of Amount share a field; the grouped SUM and the MAX get their own.
    EXPECT_EQ(result.DoublesCount(), 3);
    EXPECT_EQ(selects[3].NewStorageIndex, selects[4].NewStorageIndex);
    EXPECT_FALSE(selects[4].NewActive);
    EXPECT_NE(selects[5].NewStorageIndex, selects[3].NewStorageIndex);
    EXPECT_TRUE(result.Doubles()[static_cast<size_t>(selects[5].NewStorageIndex)].IsGroup);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Items, (TKey{202401, 2024, 202401}));
    EXPECT_EQ(rows[1].Items, (TKey{202402, 2024, 202402}));
    EXPECT_EQ(Values(result, selects[4]), (std::vector<double>{1, 6}));
    // The record of region 2 fails the group: nothing for the grouped field, but it is summed.
    EXPECT_EQ(Values(result, selects[5]), (std::vector<double>{1, 2}));
    EXPECT_EQ(Values(result, selects[6]), (std::vector<double>{1, 4}));
}

TEST(ConsolidationTest, AggregationKindsStartFromTheFirstRealContribution) {
    TSource source(2);
    // Region 1: the first record lies outside the groups; every Price is negative.
    source.Add({1, 1}, 5, -5, u"pear");
    source.Add({1, 2}, -7, -3, u"Apple");
    source.Add({1, 3}, -2, -9, u"fig");
    source.Add({1, 4}, -2, -4);
    TStorageSelect selects;
    selects.AddSelect(Dimension(0));
    selects.AddSelect(Grouped(Field(TValueCalc::vcMax), 1, {2, 3, 4}));
    selects.AddSelect(Grouped(Field(TValueCalc::vcMin), 1, {2, 3, 4}));
    selects.AddSelect(Field(TValueCalc::vcMax, 1));
    selects.AddSelect(Field(TValueCalc::vcAverage, 1));
    selects.AddSelect(Field(TValueCalc::vcCount, 1));
    selects.AddSelect(Field(TValueCalc::vcSet));
    selects.AddSelect(CountItems(1));
    selects.AddSelect(Grouped(CountItems(1), 1, {1, 3}));
    selects.AddSelect(Field(TValueCalc::vcMax, 0, TSelectKind::skString));
    selects.AddSelect(Field(TValueCalc::vcMin, 0, TSelectKind::skString));
    selects.AddSelect(Field(TValueCalc::vcCount, 0, TSelectKind::skString));
    selects.AddSelect(Field(TValueCalc::vcSum, 0, TSelectKind::skString));
    TConsolidationStorage result;
    Consolidate(Plan(source, selects), result);
    ASSERT_EQ(result.Count(), 1);
    const struct {
        int32_t Select;
        double Value;
    } values[] = {
        {1, -2},         // GROUPMAX: the largest negative, not the 0 a fresh record holds
        {2, -7},         // GROUPMIN
        {3, -3},         // MAX of Price: the largest negative
        {4, -21.0 / 4},  // AVERAGE
        {5, 4},          // COUNT
        {6, -2},         // SET keeps the last
        {7, 4},          // COUNTITEMS: distinct items of level 1
        {8, 2},          // ... of the group only
    };
    for (const auto& entry : values) {
        SCOPED_TRACE(entry.Select);
        EXPECT_DOUBLE_EQ(result.SelectDouble(0, selects[entry.Select]), entry.Value);
    }
    EXPECT_EQ(result.Counter(0, selects[7].NewStorageIndex), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(result.SelectString(0, selects[9]), u"pear");
    EXPECT_EQ(result.SelectString(0, selects[10]), u"Apple");
    EXPECT_EQ(result.SelectString(0, selects[11]), u"4");
    EXPECT_EQ(result.SelectString(0, selects[12]), u"pear...");
}

TEST(ConsolidationTest, FiltersDefaultLevelAndStop) {
    TSource source(2);
    source.Add({1, 1}, 1, 10);
    source.Add({1, 2}, 2, 20);
    source.Add({2, 1}, 4, 30);
    source.Add({3, 3}, 8, 40);
    TStorageSelect selects;
    selects.AddSelect(Field(TValueCalc::vcSum));

    // Without dimension selects every admitted record lands in the one default record.
    TStorageItemsFilter filter(2);
    filter.SetItems(0, {1, 3}, false);
    TStorageFieldsFilter fields(source.Storage);
    TFieldFilter condition;
    condition.Kind = TStorageFieldKind::fkDouble;
    condition.Index = 1;
    condition.Compare = TCompare::cpLess;
    condition.DoubleValue = 35;
    fields.Add(condition);
    TConsolidationPlan plan = Plan(source, selects);
    plan.ItemsFilter = &filter;
    plan.FieldsFilter = &fields;
    TConsolidationStorage result;
    Consolidate(plan, result);
    EXPECT_EQ(result.Levels(), (std::vector<int32_t>{kDefaultDimension}));
    ASSERT_EQ(result.Count(), 1);
    EXPECT_EQ(result.DoubleValue(result.GetRecord({}), 0), 3);

    // A filter that admits nothing leaves the result empty.
    filter.SetValid(false);
    TConsolidationStorage none;
    Consolidate(plan, none);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.GetRecord({}), kNoRecord);

    // A stopped consolidation says so.
    const std::atomic<bool> stop{true};
    plan.ItemsFilter = nullptr;
    plan.Stop = &stop;
    TConsolidationStorage stopped;
    EXPECT_FALSE(stopped.ConsolidateRecords(plan));
    EXPECT_EQ(stopped.Count(), 0);
}

// Three levels: 10 items from 1000 on level 0, then 100 x 100 on the next two, one record each.
void FillLarge(TSource& source, int32_t records) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1000, 1000);
    int32_t written = 0;
    for (int32_t a = 0; a < 10 && written < records; ++a)
        for (int32_t b = 0; b < 100 && written < records; ++b)
            for (int32_t c = 0; c < 100 && written < records; ++c, ++written)
                source.Add({1000 + a, b, c}, value(random), value(random), c % 7 == 0 ? u"n" + IntToStr(b) : u"");
}

TEST(ConsolidationTest, ParallelFillIsBitIdenticalToTheSequentialOne) {
    TSource source(3);
    FillLarge(source, 100000);
    ASSERT_EQ(source.Storage.Count(), 100000);
    const auto select = [](TStorageSelect& selects) {
        selects.AddSelect(Dimension(0));
        selects.AddSelect(Dimension(2));
        selects.AddSelect(Field(TValueCalc::vcSum));
        selects.AddSelect(Field(TValueCalc::vcAverage, 1));
        selects.AddSelect(Field(TValueCalc::vcMax));
        selects.AddSelect(Field(TValueCalc::vcMin, 1));
        selects.AddSelect(Field(TValueCalc::vcCount));
        selects.AddSelect(CountItems(1));
        selects.AddSelect(Grouped(Field(TValueCalc::vcSum, 1), 1, {3, 50, 97}));
        selects.AddSelect(Field(TValueCalc::vcMax, 0, TSelectKind::skString));
    };
    TStorageSelect sequentialSelects;
    select(sequentialSelects);
    TConsolidationStorage sequential;
    const std::vector<TRow> expected = Consolidate(Plan(source, sequentialSelects, false, 4), sequential);
    EXPECT_FALSE(sequential.Parallel());
    ASSERT_EQ(expected.size(), 1000u);

    // The sums are of random fractions, added in record order by a parallel scan: it takes as many
    // workers as the records keep busy at ScanOrderedWorkerRecords each, and none below three.
    const struct {
        int64_t PerWorker;
        int32_t Parts;
    } gates[] = {{1, 4},     {25000, 4}, {33333, 3},
                 {40000, 1}, {50001, 1}, {TConsolidationPlan().ScanOrderedWorkerRecords, 1}};
    for (const auto& gate : gates) {
        SCOPED_TRACE(testing::Message() << gate.PerWorker << " records per worker");
        TStorageSelect parallelSelects;
        select(parallelSelects);
        TConsolidationPlan plan = Plan(source, parallelSelects, true, 4);
        plan.ScanOrderedWorkerRecords = gate.PerWorker;
        TConsolidationStorage parallel;
        EXPECT_EQ(Consolidate(plan, parallel), expected);
        EXPECT_EQ(parallel.Parallel(), gate.Parts > 1);
        EXPECT_EQ(parallel.Parts(), gate.Parts);
    }

    // One record less is always walked by one thread.
    TSource smaller(3);
    FillLarge(smaller, 99999);
    TStorageSelect smallerSelects;
    select(smallerSelects);
    TConsolidationStorage one;
    Consolidate(Plan(smaller, smallerSelects, true, 4), one);
    EXPECT_FALSE(one.Parallel());
    EXPECT_EQ(one.Parts(), 1);
}

TEST(ConsolidationTest, PartsFollowTheLevelRules) {
    const struct {
        int32_t Levels;
        int32_t First;     // the source level of the first result dimension
        int32_t LastItem;  // of that dimension
        int32_t Threads;
        int32_t Parts;
    } cases[] = {
        {10, 7, 100, 4, 4},                     // with 10 levels the partition level may be 7 at most
        {10, 8, 100, 4, 1}, {9, 6, 100, 4, 4},  // with 9 levels 6.2: 6 at most
        {9, 7, 100, 4, 1},  {8, 6, 100, 4, 4},  // below 9 levels any level but the last
        {3, 2, 100, 4, 1},  {3, 0, 3, 8, 3},    // no more parts than the first dimension's last item number
        {3, 0, 100, 1, 1},                      // one thread per query
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.Levels << " levels, first on " << entry.First);
        TSource source(entry.Levels);
        for (int32_t record = 0; record < 8; ++record) {
            TKey items(static_cast<size_t>(entry.Levels), 1);
            items[entry.First == entry.Levels - 1 ? 0 : static_cast<size_t>(entry.Levels - 1)] = record;
            items[static_cast<size_t>(entry.First)] = record % 3 + 1;
            source.Add(items, record);
        }
        TStorageSelect selects;
        selects.AddSelect(Dimension(entry.First));
        selects.AddSelect(Field(TValueCalc::vcSum));
        TConsolidationPlan plan = Plan(source, selects, true, entry.Threads);
        plan.ParallelRecords = 1;
        plan.ScanWorkerRecords = 1;
        plan.ScanOrderedWorkerRecords = 1;
        plan.DimensionSizes = {{entry.First + 1, 3, entry.LastItem}};
        TConsolidationStorage result;
        Consolidate(plan, result);
        EXPECT_EQ(result.Parts(), entry.Parts);
        EXPECT_EQ(Values(result, selects[1]), (std::vector<double>{0 + 3 + 6, 1 + 4 + 7, 2 + 5}));
    }
}

TEST(ConsolidationTest, ParallelPartsFollowTheFirstSelectsConversion) {
    // Weekday (1..7), region, day, product with DIMENSION=Month,Product: the first result level is
    // the month of the days, so the parts divide on the day level by month, not on the first date
    // level (the weekdays). Days that do not convert fall to one part.
    TItemConversion months{20240101, {}};
    for (int32_t day = 20240101; day <= 20240430; ++day)
        months.Numbers.push_back(day % 100 <= 28 && day % 10000 / 100 <= 3 ? day / 100 : -1);
    TSource source(4);
    std::mt19937 random(3);
    for (int32_t record = 0; record < 3000; ++record) {
        const int32_t day = 20240101 + static_cast<int32_t>(random() % 4) * 100 + static_cast<int32_t>(random() % 30);
        source.Add({static_cast<int32_t>(random() % 7) + 1, static_cast<int32_t>(random() % 5), day,
                    static_cast<int32_t>(random() % 9)},
                   std::ldexp(static_cast<double>(random()), -20));
    }
    const auto run = [&](bool parallel, TConsolidationStorage& result) {
        TStorageSelect selects;
        selects.AddSelect(Dimension(2, &months, 50));
        selects.AddSelect(Dimension(3));
        selects.AddSelect(Field(TValueCalc::vcSum));
        TConsolidationPlan plan = Plan(source, selects, parallel, 3);
        plan.ParallelRecords = 1;
        plan.ScanWorkerRecords = 1;
        plan.ScanOrderedWorkerRecords = 1;
        return Consolidate(plan, result);
    };
    TConsolidationStorage sequential;
    TConsolidationStorage parallel;
    const std::vector<TRow> expected = run(false, sequential);
    EXPECT_EQ(run(true, parallel), expected);
    EXPECT_EQ(parallel.Parts(), 3);
    // The conversion errors make one result item of their own, before the months.
    EXPECT_EQ(expected.front().Items[0], kConversionErrorItem);
    EXPECT_EQ(parallel.GetItems(0), (std::vector<int32_t>{kConversionErrorItem, 202401, 202402, 202403}));
}

// ---- A reference: the same consolidation, written plainly -------------------------------------

struct TReferenceValue {
    double Value = 0;
    double Sum = 0;
    int32_t Count = 0;
    std::set<int32_t> Items;
};

class ConsolidationRandom : public ::testing::TestWithParam<int> {};

TEST_P(ConsolidationRandom, SequentialParallelAndReferenceAgree) {
    std::mt19937 random(static_cast<uint32_t>(GetParam()));
    const auto below = [&](int32_t count) { return static_cast<int32_t>(random() % static_cast<uint32_t>(count)); };
    const int32_t levels = 3 + below(4);
    std::vector<int32_t> widths;
    for (int32_t level = 0; level < levels; ++level) widths.push_back(2 + below(6));
    // Level 1 items are "days" 10..69, converted to "months" by tens; 60..69 do not convert.
    widths[1] = 60;
    TItemConversion months{10, {}};
    for (int32_t day = 10; day < 70; ++day) months.Numbers.push_back(day < 60 ? day / 10 : -1);

    TSource source(levels);
    std::map<TKey, std::pair<double, double>> records;
    const int32_t count = 200 + below(1500);
    for (int32_t record = 0; record < count; ++record) {
        TKey items;
        for (int32_t level = 0; level < levels; ++level) items.push_back(below(widths[static_cast<size_t>(level)]));
        items[1] += 10;
        const double amount = std::ldexp(static_cast<double>(below(2000000)) - 1e6, -7);
        const double price = static_cast<double>(below(100)) - 50;
        // A key written twice adds up, as the table's Sum fields do.
        records[items].first += amount;
        records[items].second += price;
        source.Add(items, amount, price);
    }
    ASSERT_EQ(source.Storage.Count(), static_cast<int64_t>(records.size()));

    // Random filters on some levels and a field condition.
    TStorageItemsFilter filter(levels);
    std::vector<std::set<int32_t>> admitted(static_cast<size_t>(levels));
    std::vector<bool> filtered(static_cast<size_t>(levels), false);
    for (int32_t level = 0; level < levels; ++level) {
        if (below(3) != 0) continue;
        filtered[static_cast<size_t>(level)] = true;
        std::vector<int32_t> items;
        const int32_t first = level == 1 ? 10 : 0;
        for (int32_t item = first; item < first + widths[static_cast<size_t>(level)]; ++item)
            if (below(4) != 0) items.push_back(item);
        filter.SetItems(level, items, false);
        admitted[static_cast<size_t>(level)] = std::set<int32_t>(items.begin(), items.end());
    }
    TStorageFieldsFilter fields(source.Storage);
    const double minimumPrice = below(2) == 0 ? -60 : static_cast<double>(below(40)) - 30;
    fields.Add({TStorageFieldKind::fkDouble, 1, TCompare::cpGreaterEqual, minimumPrice, {}, {}});

    // Random dimension selects (level 1 possibly as months) and value selects.
    struct TChoice {
        int32_t Level;
        bool Months;
    };
    std::vector<TChoice> dimensions;
    for (int32_t level = 0; level < levels; ++level)
        if (below(2) == 0) dimensions.push_back({level, level == 1 && below(2) == 0});
    std::shuffle(dimensions.begin(), dimensions.end(), random);
    const TValueCalc kinds[] = {TValueCalc::vcSum,     TValueCalc::vcMax,   TValueCalc::vcMin,
                                TValueCalc::vcAverage, TValueCalc::vcCount, TValueCalc::vcSet};
    struct TValueChoice {
        TValueCalc Kind;
        int32_t Field;
        int32_t GroupLevel;  // -1: no group
        std::set<int32_t> Group;
        int32_t CountLevel;  // CountItems
    };
    std::vector<TValueChoice> values;
    for (int32_t index = 0, selectsCount = 1 + below(4); index < selectsCount; ++index) {
        TValueChoice choice{kinds[below(6)], below(2), -1, {}, -1};
        if (below(5) == 0) {
            choice.Kind = TValueCalc::vcCountItems;
            choice.CountLevel = below(levels);
        }
        if (below(3) == 0) {
            choice.GroupLevel = below(levels);
            const int32_t first = choice.GroupLevel == 1 ? 10 : 0;
            for (int32_t item = first; item < first + widths[static_cast<size_t>(choice.GroupLevel)]; ++item)
                if (below(2) == 0) choice.Group.insert(item);
        }
        values.push_back(choice);
    }
    const auto select = [&](TStorageSelect& selects) {
        for (const TChoice& choice : dimensions)
            selects.AddSelect(Dimension(choice.Level, choice.Months ? &months : nullptr, choice.Months ? 50 : -1));
        for (const TValueChoice& choice : values) {
            TSelect value = choice.CountLevel >= 0 ? CountItems(choice.CountLevel) : Field(choice.Kind, choice.Field);
            if (choice.GroupLevel >= 0)
                value =
                    Grouped(value, choice.GroupLevel, std::vector<int32_t>(choice.Group.begin(), choice.Group.end()));
            selects.AddSelect(value);
        }
    };
    // On some seeds the sizes a planner knows: result items up to each last item number are then
    // found by index, the others (conversion errors, items past a last number given one short) by
    // the hash.
    std::vector<TDimensionSize> sizes;
    if (below(2) == 0) {
        for (const TChoice& choice : dimensions) {
            const int32_t last = choice.Months ? 5 : (choice.Level == 1 ? 69 : widths[size_t(choice.Level)] - 1);
            sizes.push_back({choice.Months ? 50 : choice.Level + 1, last + 1, last - below(2)});
        }
    }
    const auto run = [&](bool parallel, TConsolidationStorage& result) {
        TStorageSelect selects;
        select(selects);
        TConsolidationPlan plan = Plan(source, selects, parallel, 2 + below(3));
        plan.DimensionSizes = sizes;
        plan.ItemsFilter = &filter;
        plan.FieldsFilter = &fields;
        plan.ParallelRecords = 1;
        plan.ScanWorkerRecords = 1;
        plan.ScanOrderedWorkerRecords = 1;
        return Consolidate(plan, result);
    };

    // The reference: records in key order (the walk's), result records by their items.
    std::map<TKey, std::vector<TReferenceValue>> reference;
    for (const auto& [items, record] : records) {
        bool passes = record.second >= minimumPrice;
        for (int32_t level = 0; level < levels; ++level)
            if (filtered[static_cast<size_t>(level)] &&
                !admitted[static_cast<size_t>(level)].count(items[static_cast<size_t>(level)]))
                passes = false;
        if (!passes) continue;
        // Result levels in source level order, a converted level after the level's own one.
        TKey key;
        for (int32_t level = 0; level < levels; ++level) {
            bool own = false;
            bool converted = false;
            for (const TChoice& choice : dimensions) {
                if (choice.Level != level) continue;
                own = own || !choice.Months;
                converted = converted || choice.Months;
            }
            if (own) key.push_back(items[static_cast<size_t>(level)]);
            if (converted) key.push_back(months.Convert(items[static_cast<size_t>(level)]));
        }
        if (key.empty()) key.push_back(kDefaultItem);
        std::vector<TReferenceValue>& cells = reference[key];
        cells.resize(values.size());
        for (size_t index = 0; index < values.size(); ++index) {
            const TValueChoice& choice = values[index];
            if (choice.GroupLevel >= 0 && !choice.Group.count(items[static_cast<size_t>(choice.GroupLevel)])) continue;
            TReferenceValue& cell = cells[index];
            if (choice.CountLevel >= 0) {
                cell.Items.insert(items[static_cast<size_t>(choice.CountLevel)]);
                cell.Value = static_cast<double>(cell.Items.size());
                continue;
            }
            const double value = choice.Field == 0 ? record.first : record.second;
            switch (choice.Kind) {
                case TValueCalc::vcSum:
                    cell.Value += value;
                    break;
                case TValueCalc::vcMax:
                    cell.Value = cell.Count == 0 ? value : std::max(cell.Value, value);
                    break;
                case TValueCalc::vcMin:
                    cell.Value = cell.Count == 0 ? value : std::min(cell.Value, value);
                    break;
                case TValueCalc::vcAverage:
                    cell.Sum += value;
                    cell.Value = cell.Sum / (cell.Count + 1);
                    break;
                case TValueCalc::vcCount:
                    cell.Value += 1;
                    break;
                default:
                    cell.Value = value;
                    break;
            }
            ++cell.Count;
        }
    }
    // The reference keys stand in result level order, the rows show the selects' order: the
    // result level of each dimension select, as the consolidation gives it.
    TStorageSelect shape;
    select(shape);
    TConsolidationStorage shaped;
    TConsolidationPlan shapePlan = Plan(source, shape);
    shaped.ConsolidateItems(shapePlan);
    std::vector<TRow> expected;
    for (const auto& [key, cells] : reference) {
        TRow& row = expected.emplace_back();
        for (const TSelect& dimension : shape.List())
            if (dimension.Kind == TSelectKind::skDimension)
                row.Items.push_back(key[static_cast<size_t>(dimension.NewStorageIndex)]);
        for (const TReferenceValue& cell : cells) row.Bits.push_back(std::bit_cast<uint64_t>(cell.Value));
    }

    TConsolidationStorage sequential;
    TConsolidationStorage parallel;
    const std::vector<TRow> rows = run(false, sequential);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(run(true, parallel), rows);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ConsolidationRandom, ::testing::Range(1, 41));

// ---- Items, rows and sort ------------------------------------------------------------------------

TEST(ConsolidationTest, ItemCombinationsStopAtTheDeepestShownOrFilteredLevel) {
    TSource source(3);
    source.Add({1, 10, 100}, 1);
    source.Add({1, 10, 101}, 1);
    source.Add({1, 11, 100}, 1);
    source.Add({2, 12, 102}, 1);
    TStorageSelect selects;
    selects.AddSelect(Dimension(0));
    TConsolidationPlan plan = Plan(source, selects);
    TConsolidationStorage items;
    ASSERT_TRUE(items.ConsolidateItems(plan));
    items.LoadRows(nullptr, nullptr);
    EXPECT_EQ(Keys(items, selects), (std::vector<TKey>{{1}, {2}}));

    // A condition on the last level makes the walk read it; FIND keeps the matching items of the
    // last named dimension.
    TStorageItemsFilter filter(3);
    filter.SetItems(2, {100}, false);
    plan.ItemsFilter = &filter;
    TStorageSelect both;
    both.AddSelect(Dimension(0));
    both.AddSelect(Dimension(1));
    both.SetLastDimension(2);
    plan.Selects = &both;
    const TItemBits find = TItemBits::FromSorted({10, 12});
    TConsolidationStorage found;
    ASSERT_TRUE(found.ConsolidateItems(plan, &find));
    found.LoadRows(nullptr, nullptr);
    EXPECT_EQ(Keys(found, both), (std::vector<TKey>{{1, 10}}));
}

// A visual that records the running totals it is shown.
class TRecordingVisual : public TConsolidationVisual {
public:
    bool HasGroups() const override { return true; }
    void Run(const TConsolidationStorage& result, uint32_t row) override {
        Seen.push_back({static_cast<double>(row), static_cast<double>(result.CumulatedIndex()),
                        result.CumulatedSum()[0], result.TotalSum()[0], result.TotalMax()[0], result.TotalMin()[0]});
    }
    void RunRow(std::span<const int32_t>, std::span<double>, std::span<TString>) override {}
    double Double(uint32_t, const TSelect&) const override { return 0; }
    const TString& String(uint32_t, const TSelect&) const override { return Empty; }
    std::vector<std::vector<double>> Seen;
    TString Empty;
};

TEST(ConsolidationTest, RowsSortByRankNumberAndTextAndFeedTheVisualInRowOrder) {
    TSource source(2);
    source.Add({1, 10}, 5, 0, u"b");
    source.Add({2, 10}, 7, 0, u"A");
    source.Add({3, 10}, 5, 0, u"a");
    source.Add({4, 10}, 1, 0, u"c");
    TStorageSelect selects;
    selects.AddSelect(Dimension(0));
    selects.AddSelect(Field(TValueCalc::vcSum));
    selects.AddSelect(Field(TValueCalc::vcSet, 0, TSelectKind::skString));
    TConsolidationStorage result;
    ASSERT_TRUE(result.ConsolidateRecords(Plan(source, selects)));
    const auto sorted = [&](std::vector<std::pair<const char16_t*, TOrder>> keys,
                            std::vector<std::pair<int32_t, int32_t>> ranks = {}) {
        TConsolidationSort sort;
        for (const auto& [caption, order] : keys) EXPECT_TRUE(sort.Add(caption, order));
        TString missing;
        EXPECT_TRUE(sort.Bind(selects, missing));
        if (!ranks.empty()) sort.SetRanks(0, ranks);
        result.LoadRows(&sort, nullptr);
        TKey items;
        for (const TRow& row : Rows(result, selects)) items.push_back(row.Items[0]);
        return items;
    };
    EXPECT_EQ(sorted({{u"AmountSum", TOrder::orDescending}, {u"D1", TOrder::orAscending}}), (TKey{2, 1, 3, 4}));
    EXPECT_EQ(sorted({{u"AmountSum", TOrder::orDescending}, {u"D1", TOrder::orDescending}}), (TKey{2, 3, 1, 4}));
    // Texts ignore case: "a" and "A" are equal, so the number decides between them.
    EXPECT_EQ(sorted({{u"NoteSet", TOrder::orAscending}, {u"amountsum", TOrder::orAscending}}), (TKey{3, 2, 1, 4}));
    // A dimension key orders by the ranks the planner gives its items' texts; items 2 and 4 rank
    // equal and the quicksort leaves them exchanged.
    EXPECT_EQ(sorted({{u"D1", TOrder::orAscending}}, {{1, 2}, {2, 0}, {3, 1}, {4, 0}}), (TKey{4, 2, 3, 1}));

    TConsolidationSort sort;
    EXPECT_TRUE(sort.Add(u"Amount", TOrder::orAscending));
    EXPECT_FALSE(sort.Add(u" amount ", TOrder::orDescending));
    TString missing;
    EXPECT_FALSE(sort.Bind(selects, missing));
    EXPECT_EQ(missing, u"Amount");

    // The visual sees the rows in their sorted order with the totals of all rows.
    TConsolidationSort byAmount;
    byAmount.Add(u"AmountSum", TOrder::orAscending);
    byAmount.Bind(selects, missing);
    TRecordingVisual visual;
    result.LoadRows(&byAmount, &visual);
    EXPECT_EQ(result.TotalCount(), 4);
    EXPECT_EQ(visual.Seen, (std::vector<std::vector<double>>{
                               {0, 1, 1, 18, 7, 1}, {1, 2, 6, 18, 7, 1}, {2, 3, 11, 18, 7, 1}, {3, 4, 18, 18, 7, 1}}));
}

// With MAXRECORDS only the first rows are read, and the sort may select them instead of sorting
// every row: they must be exactly the rows, in the order, that the full sort puts there, for any
// keys and directions, with ties (where the quicksort's way with equal rows decides) and with NaN,
// infinite and signed zero values.
TEST(ConsolidationTest, LimitedSortGivesTheFirstRowsOfTheFullSort) {
    const double kInf = std::numeric_limits<double>::infinity();
    const double kValues[] = {1, 2, 3, -0.0, 0.0, 1e300, kInf, -kInf, std::nan(""), 2.5};
    const char16_t* const kNotes[] = {u"a", u"A", u"b", u""};
    const char16_t* const kCaptions[] = {u"AmountSum", u"PriceSum", u"NoteSet", u"D1"};
    std::mt19937 random(11);
    for (int32_t round = 0; round < 400; ++round) {
        const int32_t count = 1 + static_cast<int32_t>(random() % 60);
        TSource source(2);
        for (int32_t item = 1; item <= count; ++item) {
            // Rounds alternate between few values (many ties) and mostly distinct ones.
            const double amount = round % 2 == 0      ? kValues[random() % 3]
                                  : random() % 4 == 0 ? kValues[random() % 10]
                                                      : static_cast<double>(random() % 100000) / 7;
            source.Add({item, 10}, amount, static_cast<double>(random() % 4), kNotes[random() % 4]);
        }
        TStorageSelect selects;
        selects.AddSelect(Dimension(0));
        selects.AddSelect(Field(TValueCalc::vcSum));
        selects.AddSelect(Field(TValueCalc::vcSum, 1));
        selects.AddSelect(Field(TValueCalc::vcSet, 0, TSelectKind::skString));
        TConsolidationStorage result;
        ASSERT_TRUE(result.ConsolidateRecords(Plan(source, selects)));
        TConsolidationSort sort;
        const int32_t keys = 1 + static_cast<int32_t>(random() % 3);
        for (int32_t key = 0; key < keys; ++key)
            sort.Add(kCaptions[random() % 4], random() % 2 == 0 ? TOrder::orAscending : TOrder::orDescending);
        TString missing;
        ASSERT_TRUE(sort.Bind(selects, missing));
        result.LoadRows(&sort, nullptr);
        const std::vector<uint32_t> full = result.Rows();
        for (const int32_t limit : {1, 2, 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(count))}) {
            result.LoadRows(&sort, nullptr, limit);
            std::vector<uint32_t> limited = result.Rows();
            ASSERT_EQ(limited.size(), full.size());
            const auto first = static_cast<std::ptrdiff_t>(std::min<size_t>(static_cast<size_t>(limit), full.size()));
            EXPECT_TRUE(std::equal(full.begin(), full.begin() + first, limited.begin()))
                << "round " << round << ", limit " << limit;
            std::sort(limited.begin(), limited.end());
            for (size_t row = 0; row < limited.size(); ++row) ASSERT_EQ(limited[row], row) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace molvex
