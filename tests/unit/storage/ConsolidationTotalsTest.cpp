// The totals of a consolidation's answer through the engine's typed API: the tree over the answer
// rows, each aggregation kind in a total, empty rows, the answer order, and totals over a parallel
// consolidation against those over a sequential one.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "foundation/UtilString.h"
#include "storage/ConsolidationSort.h"
#include "storage/ConsolidationStorage.h"
#include "storage/ConsolidationTotals.h"
#include "storage/ConsolidationVisual.h"
#include "storage/Storage.h"
#include "storage/StorageSelect.h"

namespace molvex {
namespace {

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
    void Add(const std::vector<int32_t>& items, double amount, double price, const TString& note = TString()) {
        bool isNew = false;
        const TStorageDouble doubles[] = {{0, amount}, {1, price}};
        const TStorageString strings[] = {{0, note}};
        Storage.SetRecord(items, doubles, strings, false, isNew);
    }

    TStorage Storage;
};

TSelect Dimension(int32_t level, bool total) {
    TSelect select;
    select.Kind = TSelectKind::skDimension;
    select.StorageIndex = level;
    select.Dimension = level + 1;
    select.Total = total;
    return select;
}

TSelect Field(TValueCalc kind, int32_t field, TSelectKind selectKind = TSelectKind::skDouble) {
    TSelect select;
    select.Kind = selectKind;
    select.StorageIndex = field;
    select.ValueCalc = kind;
    return select;
}

TSelect CountItems(int32_t level) {
    TSelect select = Field(TValueCalc::vcCountItems, level);
    select.Dimension = level + 1;
    return select;
}

TConsolidationPlan Plan(const TSource& source, TStorageSelect& selects, bool parallel = false) {
    TConsolidationPlan plan;
    plan.Storage = &source.Storage;
    plan.Selects = &selects;
    plan.Parallel = parallel;
    plan.Threads = 4;
    plan.ParallelRecords = 1;
    plan.ScanWorkerRecords = 1;
    plan.ScanOrderedWorkerRecords = 1;
    return plan;
}

// Region (level 0) by Product (level 1); region 1 has two products, the others one.
void Sales(TSource& source) {
    source.Add({1, 1}, 10, -5, u"ripe");
    source.Add({1, 2}, 30, -2, u"");
    source.Add({2, 1}, 20, -7, u"green");
    source.Add({3, 2}, 30, -1, u"red");
}

// Every Double of a total as written, then every String.
std::string Total(const TConsolidationTotals& totals, const TStorageSelect& selects, int32_t total) {
    std::string text;
    for (int32_t kind = 0; kind < selects.DoubleCount(); ++kind)
        text += StrToUtf8(FloatToStr(totals.Value(total, kind))) + " ";
    for (int32_t kind = 0; kind < selects.StringCount(); ++kind)
        text += "'" + StrToUtf8(totals.Text(total, kind)) + "' ";
    return text;
}

TEST(ConsolidationTotalsTest, EveryKindAddsTheRowsBelowATotal) {
    TSource source(2);
    Sales(source);
    TStorageSelect selects;
    selects.AddSelect(Dimension(0, true));
    selects.AddSelect(Field(TValueCalc::vcSum, 0));
    selects.AddSelect(Field(TValueCalc::vcAverage, 0));
    selects.AddSelect(Field(TValueCalc::vcMax, 1));
    selects.AddSelect(Field(TValueCalc::vcMin, 1));
    selects.AddSelect(Field(TValueCalc::vcCount, 0));
    selects.AddSelect(CountItems(1));
    selects.AddSelect(Field(TValueCalc::vcSum, 0, TSelectKind::skString));
    selects.AddSelect(Field(TValueCalc::vcMax, 0, TSelectKind::skString));
    selects.AddSelect(Field(TValueCalc::vcMin, 0, TSelectKind::skString));
    selects.AddSelect(Field(TValueCalc::vcCount, 0, TSelectKind::skString));
    selects.AddSelect(Field(TValueCalc::vcAverage, 0, TSelectKind::skString));
    TConsolidationStorage result;
    ASSERT_TRUE(result.ConsolidateRecords(Plan(source, selects)));
    result.LoadRows(nullptr, nullptr);
    TConsolidationTotals totals;
    totals.Load(result, selects, true, true);

    ASSERT_EQ(totals.Count(), 4);
    ASSERT_EQ(totals.Children(0).size(), 3u);
    // Region 1 has two records: its average is theirs, 20, and the grand total's average is over
    // all four records (22.5), not over the three regions' averages (23.33..). CountItems counts
    // the products of all regions once (2, not 1 + 1 + 1 + ... ); a Sum text marks a second text.
    const struct {
        int32_t Item;
        std::string Values;
    } cases[] = {
        {TConsolidationTotals::kNoItem, "90 22.5 -1 -7 4 2 'ripe...' 'ripe' 'green' '4' 'Invalid' "},
        {1, "40 20 -2 -5 2 2 'ripe' 'ripe' 'ripe' '2' 'Invalid' "},
        {2, "20 20 -7 -7 1 1 'green' 'green' 'green' '1' 'Invalid' "},
        {3, "30 30 -1 -1 1 1 'red' 'red' 'red' '1' 'Invalid' "},
    };
    for (int32_t total = 0; total < totals.Count(); ++total) {
        const auto& entry = cases[total];
        EXPECT_EQ(totals.Level(total), total == 0 ? 0 : 1);
        EXPECT_EQ(totals.PathItem(total, 0), entry.Item);
        EXPECT_EQ(Total(totals, selects, total), entry.Values) << total;
    }
    EXPECT_EQ(totals.RecordRows(1).size(), 1u);
    EXPECT_TRUE(totals.RecordRows(0).empty());
}

TEST(ConsolidationTotalsTest, EmptyRowsAndAnAbsentGrandtotal) {
    TSource source(2);
    Sales(source);
    source.Add({4, 1}, 0.000000001, 0);
    const auto load = [&](bool nulls, bool grandtotal) {
        TStorageSelect selects;
        selects.AddSelect(Dimension(0, true));
        selects.AddSelect(Field(TValueCalc::vcSum, 0));
        selects.AddSelect(Field(TValueCalc::vcMax, 1));
        TConsolidationStorage result;
        EXPECT_TRUE(result.ConsolidateRecords(Plan(source, selects)));
        result.LoadRows(nullptr, nullptr);
        TConsolidationTotals totals;
        totals.Load(result, selects, nulls, grandtotal);
        return std::to_string(totals.Children(0).size()) + " " + Total(totals, selects, 0);
    };
    // The row of region 4 rounds to 0: without nulls it neither has a total nor raises the maximum.
    EXPECT_EQ(load(true, true), "4 90.000000001 0 ");
    EXPECT_EQ(load(false, true), "3 90 -1 ");
    // Without a grand total the tree stands, but nothing is added up at its top.
    EXPECT_EQ(load(true, false), "4 0 0 ");
}

TEST(ConsolidationTotalsTest, AnswerOrderByPosition) {
    TSource source(2);
    Sales(source);
    TStorageSelect selects;
    selects.AddSelect(Dimension(0, true));
    selects.AddSelect(Dimension(1, true));
    selects.AddSelect(Field(TValueCalc::vcSum, 0));
    TConsolidationStorage result;
    ASSERT_TRUE(result.ConsolidateRecords(Plan(source, selects)));
    result.LoadRows(nullptr, nullptr);
    TConsolidationTotals totals;
    totals.Load(result, selects, true, true);
    ASSERT_EQ(totals.LevelCount(), 2);

    // T<level>:<items> for a total's row, R<amount> for an answer row.
    const auto walk = [&](TGrandtotalPosition grandtotal, TTotalPosition position, bool totalOnly) {
        std::string text;
        totals.Walk(grandtotal, position, totalOnly, [&](int32_t total, uint32_t record) {
            if (record != kNoRecord) {
                text += "R" + StrToUtf8(FloatToStr(result.DoubleValue(record, 0))) + " ";
                return;
            }
            text += "T" + std::to_string(totals.Level(total)) + ":";
            for (int32_t level = 0; level < totals.Level(total); ++level)
                text += std::to_string(totals.PathItem(total, level));
            text += " ";
        });
        return text;
    };
    EXPECT_EQ(walk(TGrandtotalPosition::gpTop, TTotalPosition::tpTop, false),
              "T0: T1:1 T2:11 R10 T2:12 R30 T1:2 T2:21 R20 T1:3 T2:32 R30 ");
    EXPECT_EQ(walk(TGrandtotalPosition::gpNone, TTotalPosition::tpBottom, false),
              "R10 T2:11 R30 T2:12 T1:1 R20 T2:21 T1:2 R30 T2:32 T1:3 ");
    EXPECT_EQ(walk(TGrandtotalPosition::gpBottom, TTotalPosition::tpTop, true),
              "T1:1 T2:11 T2:12 T1:2 T2:21 T1:3 T2:32 T0: ");
}

// A visual over a Sum of Amount (Double kind 0) and a calculated Double (kind 1): it multiplies an
// answer row's Amount by 10 and sets the calculated column of every row, answer or total, to minus
// its Amount. It notes the item of each total row it computes.
class TNegatingVisual : public TConsolidationVisual {
public:
    bool HasGroups() const override { return true; }
    void Run(const TConsolidationStorage& result, uint32_t row) override {
        Values.resize(static_cast<size_t>(result.Count()) * 2);
        const uint32_t record = result.Rows()[row];
        double* values = Values.data() + static_cast<size_t>(record) * 2;
        values[0] = result.DoubleValue(record, 0) * 10;
        values[1] = -values[0];
    }
    void RunRow(std::span<const int32_t> items, std::span<double> doubles, std::span<TString>) override {
        Seen.push_back(items[0]);
        doubles[1] = -doubles[0];
    }
    double Double(uint32_t record, const TSelect& select) const override {
        return Values[static_cast<size_t>(record) * 2 + static_cast<size_t>(select.KindIndex)];
    }
    const TString& String(uint32_t, const TSelect&) const override { return Empty; }

    std::vector<double> Values;
    std::vector<int32_t> Seen;
    TString Empty;
};

TEST(ConsolidationTotalsTest, AVisualComputesTheRowsAndTotalsThatAreSortedAndAddedUp) {
    TSource source(2);
    Sales(source);
    TStorageSelect selects;
    selects.AddSelect(Dimension(0, true));
    selects.AddSelect(Field(TValueCalc::vcSum, 0));
    TSelect calculated = Field(TValueCalc::vcScript, 0);
    calculated.Caption = u"Minus";
    selects.AddSelect(calculated);
    TConsolidationStorage result;
    ASSERT_TRUE(result.ConsolidateRecords(Plan(source, selects)));
    TConsolidationSort sort;
    sort.Add(u"Minus", TOrder::orAscending);
    TString missing;
    ASSERT_TRUE(sort.Bind(selects, missing));
    TNegatingVisual visual;
    result.LoadRows(&sort, &visual);
    TConsolidationTotals totals;
    totals.Load(result, selects, true, true, &visual);
    totals.Sort(sort);

    // Regions 1, 2 and 3 hold 40, 20 and 30: as the visual leaves them 400, 200 and 300, so the
    // calculated column orders the answer rows and the regions' totals 1, 3, 2.
    std::vector<int32_t> rows;
    for (const uint32_t record : result.Rows()) rows.push_back(result.Items(record)[0]);
    EXPECT_EQ(rows, (std::vector<int32_t>{1, 3, 2}));
    std::vector<int32_t> children;
    for (const int32_t child : totals.Children(0)) children.push_back(totals.PathItem(child, 0));
    EXPECT_EQ(children, (std::vector<int32_t>{1, 3, 2}));
    // Every total row was computed, each after the totals below it and the grand total last.
    EXPECT_EQ(visual.Seen, (std::vector<int32_t>{3, 2, 1, TConsolidationTotals::kNoItem}));
    EXPECT_EQ(Total(totals, selects, 0), "900 -900 ");
    EXPECT_EQ(Total(totals, selects, totals.Children(0)[0]), "400 -400 ");
}

// The totals of a parallel consolidation equal those of a sequential one bit for bit, and the
// grand total's sum is the rows' values added in row order.
TEST(ConsolidationTotalsTest, ParallelTotalsAreBitIdenticalToSequentialOnes) {
    TSource source(3);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-1000, 1000);
    for (int32_t a = 0; a < 8; ++a)
        for (int32_t b = 0; b < 40; ++b)
            for (int32_t c = 0; c < 60; c += 1 + (a + b) % 3)
                source.Add({a + 1, b + 1, c + 1}, value(random), value(random), c % 5 == 0 ? u"n" + IntToStr(b) : u"");
    const auto select = [](TStorageSelect& selects) {
        selects.AddSelect(Dimension(0, false));
        selects.AddSelect(Dimension(2, true));
        selects.AddSelect(Dimension(1, true));
        selects.AddSelect(Field(TValueCalc::vcSum, 0));
        selects.AddSelect(Field(TValueCalc::vcAverage, 1));
        selects.AddSelect(Field(TValueCalc::vcMax, 0));
        selects.AddSelect(Field(TValueCalc::vcMin, 1));
        selects.AddSelect(CountItems(0));
        selects.AddSelect(Field(TValueCalc::vcSum, 0, TSelectKind::skString));
        selects.AddSelect(Field(TValueCalc::vcMax, 0, TSelectKind::skString));
    };
    // Every total: its level and path, its children and rows, and its values as bits.
    const auto dump = [](const TConsolidationTotals& totals, const TConsolidationStorage& result,
                         const TStorageSelect& selects) {
        std::vector<std::string> lines;
        for (int32_t total = 0; total < totals.Count(); ++total) {
            std::string line = std::to_string(totals.Level(total)) + "|";
            for (int32_t level = 0; level < totals.LevelCount(); ++level)
                line += std::to_string(totals.PathItem(total, level)) + ",";
            line += "|" + std::to_string(totals.Children(total).size()) + "|";
            for (const uint32_t record : totals.RecordRows(total))
                for (int32_t level = 0; level < result.LevelsCount(); ++level)
                    line += std::to_string(result.Items(record)[level]) + ",";
            for (int32_t kind = 0; kind < selects.DoubleCount(); ++kind)
                line += "|" + std::to_string(std::bit_cast<uint64_t>(totals.Value(total, kind)));
            for (int32_t kind = 0; kind < selects.StringCount(); ++kind)
                line += "|" + StrToUtf8(totals.Text(total, kind));
            lines.push_back(std::move(line));
        }
        return lines;
    };

    TStorageSelect sequentialSelects;
    select(sequentialSelects);
    TConsolidationStorage sequential;
    ASSERT_TRUE(sequential.ConsolidateRecords(Plan(source, sequentialSelects, false)));
    sequential.LoadRows(nullptr, nullptr);
    TConsolidationTotals sequentialTotals;
    sequentialTotals.Load(sequential, sequentialSelects, true, true);
    EXPECT_FALSE(sequential.Parallel());
    // 60 items of level 2, each with 40 items of level 1 below.
    ASSERT_EQ(sequentialTotals.Children(0).size(), 60u);
    double sum = 0;
    for (const uint32_t record : sequential.Rows()) sum += sequential.DoubleValue(record, 0);
    EXPECT_EQ(std::bit_cast<uint64_t>(sequentialTotals.Value(0, 0)), std::bit_cast<uint64_t>(sum));

    TStorageSelect parallelSelects;
    select(parallelSelects);
    TConsolidationStorage parallel;
    ASSERT_TRUE(parallel.ConsolidateRecords(Plan(source, parallelSelects, true)));
    parallel.LoadRows(nullptr, nullptr);
    EXPECT_TRUE(parallel.Parallel());
    TConsolidationTotals parallelTotals;
    parallelTotals.Load(parallel, parallelSelects, true, true);
    EXPECT_EQ(dump(parallelTotals, parallel, parallelSelects), dump(sequentialTotals, sequential, sequentialSelects));
}

}  // namespace
}  // namespace molvex
