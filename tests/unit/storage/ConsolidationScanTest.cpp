// The code columns and the consolidation scan through the engine's typed API: the columns against
// the records they derive from, and the scan against the walk and a plain reference aggregation,
// bit for bit, sequentially and in parallel, over random tables, filters, selects and values.
//
// The random comparison runs seeds 1 to 40 here; MOLVEX_SCAN_SEEDS=<n> runs seeds 1 to n.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <vector>

#include "foundation/UtilString.h"
#include "storage/ConsolidationScan.h"
#include "storage/ConsolidationStorage.h"
#include "storage/RecordColumns.h"
#include "storage/Storage.h"
#include "storage/StorageFieldsFilter.h"
#include "storage/StorageItemsFilter.h"
#include "storage/StorageSelect.h"

namespace molvex {
namespace {

using TKey = std::vector<int32_t>;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TStorageDimension Dimension(int32_t number) {
    TStorageDimension dimension;
    dimension.Number = number;
    return dimension;
}

// ---- The columns -----------------------------------------------------------------------------

TEST(RecordColumnsTest, DictionariesCodesAndWidthsFollowTheRecords) {
    TStorage storage;
    for (int32_t level = 0; level < 3; ++level) storage.AddDimension(Dimension(level + 1));
    storage.AddDouble(u"Amount", TValueCalc::vcSet);
    // Level 0 wide apart (its dictionary is sorted, not ranked through a span), level 1 with 300
    // items (2-byte codes), level 2 with 70,000 (4-byte codes) under the last level-1 item.
    std::map<TKey, double> records;
    const auto add = [&](TKey key, double value) {
        bool isNew = false;
        const TStorageDouble doubles[] = {{0, value}};
        storage.SetRecord(key, doubles, {}, false, isNew);
        records[key] = value;
    };
    for (int32_t item = 0; item < 300; ++item) add({(item % 3) * 1000000000, 5 + item, item % 7}, item);
    for (int32_t item = 0; item < 70000; ++item) add({0, 304, 100 + item}, 0.5);
    const TRecordColumns& columns = storage.Columns();
    ASSERT_EQ(columns.Count(), records.size());
    EXPECT_EQ(columns.Dictionary(0), (std::vector<int32_t>{0, 1000000000, 2000000000}));
    EXPECT_EQ(columns.Width(0), 1);
    EXPECT_EQ(columns.Width(1), 2);
    EXPECT_EQ(columns.Width(2), 4);
    EXPECT_EQ(columns.Dictionary(1).size(), 300u);
    EXPECT_EQ(columns.Dictionary(2).size(), 70007u);
    // Every record's codes name its items, in position (tree) order.
    uint32_t position = 0;
    for (const auto& [key, value] : records) {
        for (int32_t level = 0; level < 3; ++level)
            ASSERT_EQ(columns.Dictionary(level)[columns.Code(level, position)], key[static_cast<size_t>(level)])
                << "level " << level << " position " << position;
        ++position;
    }
    // The same in parts on the pool.
    TRecordColumns parallel;
    parallel.Build(storage, true);
    for (int32_t level = 0; level < 3; ++level)
        for (uint32_t at = 0; at < columns.Count(); at += 97)
            ASSERT_EQ(parallel.Code(level, at), columns.Code(level, at));
    const TDoubleFacts& facts = columns.Facts(0);
    EXPECT_TRUE(facts.Finite);
    EXPECT_FALSE(facts.NegativeZero);
    EXPECT_EQ(facts.Exponent, -1);
    EXPECT_EQ(facts.Bound, 299.0L * 300 / 2 + 35000);
}

TEST(RecordColumnsTest, FactsOfValuesAndGridExponents) {
    const struct {
        double Value;
        int32_t Exponent;
    } grids[] = {
        {1, 0},
        {3, 0},
        {0.5, -1},
        {-6, 1},
        {std::ldexp(1.0, 53) + 2, 1},
        {0.1, -55},
        {5e-324, -1074},
        {std::ldexp(3.0, -1070), -1070},
        {1e308, 976},
    };
    for (const auto& entry : grids) EXPECT_EQ(GridExponent(entry.Value), entry.Exponent) << entry.Value;

    TDoubleFacts facts;
    facts.Note(-kInf);
    facts.Note(0.0);
    EXPECT_TRUE(facts.Finite);
    EXPECT_EQ(facts.Exponent, TDoubleFacts::kNoExponent);
    facts.Note(-0.0);
    facts.Note(-12);
    EXPECT_TRUE(facts.NegativeZero);
    EXPECT_EQ(facts.Exponent, 2);
    EXPECT_GE(facts.Bound, 12.0L);
    facts.Note(kNaN);
    EXPECT_FALSE(facts.Finite);
}

TEST(RecordColumnsTest, ColumnsFollowEveryWrite) {
    TStorage storage;
    for (int32_t level = 0; level < 2; ++level) storage.AddDimension(Dimension(level + 1));
    storage.AddDouble(u"Amount", TValueCalc::vcSum);
    const auto write = [&](TKey key, double value) {
        bool isNew = false;
        const TStorageDouble doubles[] = {{0, value}};
        return storage.SetRecord(key, doubles, {}, false, isNew);
    };
    write({1, 10}, 4);
    write({2, 20}, 8);
    const uint64_t version = storage.Columns().Version();
    const TRecordRef second = storage.GetRecord(TKey{2, 20});
    EXPECT_EQ(storage.Columns().Facts(0).Exponent, 2);
    EXPECT_EQ(storage.Columns().Facts(0).Bound, 12.0L);

    // Values written into ordered records keep the columns, and their facts stay conservative.
    write({1, 10}, 0.25);
    EXPECT_EQ(storage.Columns().Version(), version);
    EXPECT_EQ(storage.Columns().Facts(0).Exponent, -2);
    EXPECT_GE(storage.Columns().Facts(0).Bound, 16.25L);
    storage.SetDoubleValue(second, 0, -0.0);
    EXPECT_TRUE(storage.Columns().Facts(0).NegativeZero);
    storage.SetDoubleValue(second, 0, kNaN);
    EXPECT_FALSE(storage.Columns().Facts(0).Finite);
    storage.SetDoubleValue(second, 0, 8);

    // A new record, a removal and a clear each build them anew, with exact facts.
    write({3, 30}, 1);
    EXPECT_NE(storage.Columns().Version(), version);
    EXPECT_EQ(storage.Columns().Dictionary(0), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(storage.Columns().Facts(0).Finite);
    EXPECT_FALSE(storage.Columns().Facts(0).NegativeZero);
    EXPECT_EQ(storage.Columns().Facts(0).Bound, 13.25L);
    EXPECT_TRUE(storage.DeleteRecord(TKey{2, 20}));
    EXPECT_EQ(storage.Columns().Dictionary(0), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(storage.Columns().Dictionary(1), (std::vector<int32_t>{10, 30}));
    EXPECT_EQ(storage.Columns().Code(1, 1), 1u);
    storage.Clear();
    EXPECT_EQ(storage.Columns().Count(), 0u);
    EXPECT_TRUE(storage.Columns().Dictionary(0).empty());
}

// ---- The random comparison ------------------------------------------------------------------

// Level 1 holds "days" 10..69 of the "months" 1..5 (by tens); 60..69 do not convert.
const TItemConversion& Months() {
    static const TItemConversion months = [] {
        TItemConversion conversion{10, {}};
        for (int32_t day = 10; day < 70; ++day) conversion.Numbers.push_back(day < 60 ? day / 10 : -1);
        return conversion;
    }();
    return months;
}
constexpr int32_t kMonthDimension = 50;

int32_t Convert(const TItemConversion* conversion, int32_t item) {
    return conversion != nullptr ? conversion->Convert(item) : item;
}

struct TValues {
    double Doubles[2] = {0, 0};
    TString Note;
};

// One result record as the selects show it: its result items, and per select its cell (Value, Sum
// and Count bit for bit), counted items or text.
struct TRow {
    TKey Items;
    std::vector<std::vector<uint64_t>> Cells;
    std::vector<std::vector<int32_t>> Counters;
    TStringList Texts;
    bool operator==(const TRow&) const = default;
};

void PrintTo(const TRow& row, std::ostream* out) {
    *out << "{";
    for (const int32_t item : row.Items) *out << item << " ";
    for (const auto& cell : row.Cells) {
        *out << "| ";
        if (cell.size() == 3)
            *out << std::bit_cast<double>(cell[0]) << " " << std::bit_cast<double>(cell[1]) << " " << cell[2] << " ";
    }
    for (const TString& text : row.Texts) *out << "'" << StrToUtf8(text) << "' ";
    *out << "}";
}

// The bits of a value, every NaN as one: the sign a sum's NaN gets (inf - inf, NaN + NaN) depends on
// which operand the compiler puts first, which the language leaves open, and answers write every
// NaN alike.
uint64_t Bits(double value) { return std::isnan(value) ? 0x7FF8000000000000ull : std::bit_cast<uint64_t>(value); }

std::vector<uint64_t> CellBits(const TAggregateDouble& cell) {
    return {Bits(cell.Value), Bits(cell.Sum), static_cast<uint64_t>(cell.Count)};
}

std::vector<TRow> Rows(const TConsolidationStorage& result, const TStorageSelect& selects) {
    std::vector<TRow> rows;
    for (int64_t record = 0; record < result.Count(); ++record) {
        const auto at = static_cast<uint32_t>(record);
        TRow& row = rows.emplace_back();
        row.Items.assign(result.Items(at), result.Items(at) + result.LevelsCount());
        for (const TSelect& select : selects.List()) {
            if (select.Kind == TSelectKind::skDouble) {
                row.Cells.push_back(CellBits(result.DoubleCell(at, select.NewStorageIndex)));
                row.Counters.push_back(result.Counter(at, select.NewStorageIndex));
            }
            if (select.Kind == TSelectKind::skString)
                row.Texts.push_back(result.StringValue(at, select.NewStorageIndex));
        }
    }
    return rows;
}

// How one consolidation of a random seed is asked.
struct TVariant {
    const char* Name;
    TConsolidationMethod Method;
    bool Parallel;
    int32_t Threads;
    int32_t Morsel;
    int64_t Dense;
    int64_t RangeRecords;
};

// What the scans of all seeds did: the paths they took, and how many record ranges the tree gave
// them (-1: none asked, 2: two or more).
struct TPathCounts {
    std::map<TConsolidationPath, int32_t> Paths;
    std::map<int64_t, int32_t> Ranges;
};

void CompareSeed(uint32_t seed, TPathCounts& paths) {
    std::mt19937 random(seed);
    const auto below = [&](int32_t count) { return static_cast<int32_t>(random() % static_cast<uint32_t>(count)); };
    const TItemConversion& months = Months();

    // The shape: 3 to 6 levels, level 1 the days; sometimes a level of items far apart (a sorted
    // dictionary) or of 300 items (2-byte codes).
    const int32_t levels = 3 + below(4);
    std::vector<int32_t> widths, first, step;
    for (int32_t level = 0; level < levels; ++level) {
        widths.push_back(2 + below(6));
        first.push_back(0);
        step.push_back(1);
    }
    widths[1] = 60;
    first[1] = 10;
    if (below(3) == 0) step[0] = 100000000;
    if (below(3) == 0) widths[static_cast<size_t>(2 + below(levels - 2))] = 300;
    const auto itemOf = [&](int32_t level, int32_t index) {
        return first[static_cast<size_t>(level)] + index * step[static_cast<size_t>(level)];
    };
    const auto levelItems = [&](int32_t level) {
        std::vector<int32_t> items;
        for (int32_t index = 0; index < widths[static_cast<size_t>(level)]; ++index)
            items.push_back(itemOf(level, index));
        return items;
    };

    // The values, per field: on a grid (integers, or multiples of 2^-7), tenths (off every grid, of
    // a small sum), random doubles of any scale, wild ones (NaN, infinities, subnormals, 2^53 +- 1,
    // 1e308), or zeros of both signs among a few negative (positive) integers, so that Max (Min)
    // ties between +0 and -0 in many groups. Zeros of both signs in every mode.
    const int32_t modes[2] = {below(6), below(6)};
    const auto draw = [&](int32_t mode) -> double {
        if (below(10) == 0) return below(2) == 0 ? 0.0 : -0.0;
        if (mode == 0) {
            const double integral = static_cast<double>(below(2001) - 1000);
            return below(3) == 0 ? std::ldexp(integral, -7) : integral;
        }
        if (mode == 1) return (below(2001) - 1000) * 0.1;
        if (mode == 2) return std::ldexp(static_cast<double>(random()) - 2147483648.0, below(40) - 20);
        if (mode >= 4) {
            if (below(2) == 0) return below(2) == 0 ? 0.0 : -0.0;
            return static_cast<double>(mode == 4 ? -1 - below(3) : 1 + below(3));
        }
        const double wild[] = {kNaN,
                               kInf,
                               std::ldexp(1.0, 53) - 1,
                               std::ldexp(1.0, 53) + 2,
                               std::ldexp(1.0, 53),
                               0.1,
                               5e-324,
                               -std::ldexp(3.0, -1070),
                               1e308,
                               -1e308,
                               7,
                               -3.5};
        return wild[below(static_cast<int32_t>(std::size(wild)))];
    };
    const TString notes[] = {u"", u"a", u"A", u"b", u"B", u"x...", u"zz", u"Zz", u"m"};

    TStorage storage;
    for (int32_t level = 0; level < levels; ++level) storage.AddDimension(Dimension(level + 1));
    storage.AddDouble(u"Amount", TValueCalc::vcSet);
    storage.AddDouble(u"Price", TValueCalc::vcSet);
    storage.AddString(u"Note", TValueCalc::vcSet);
    std::map<TKey, TValues> table;
    // Level 0's first item holds only the days below 20, so that conditions on the first two levels
    // can admit items of both and no record.
    const auto randomKey = [&] {
        TKey items;
        for (int32_t level = 0; level < levels; ++level)
            items.push_back(itemOf(level, below(widths[static_cast<size_t>(level)])));
        if (items[0] == itemOf(0, 0)) items[1] = 10 + below(10);
        return items;
    };
    const auto write = [&](const TKey& items) {
        TValues values;
        values.Doubles[0] = draw(modes[0]);
        values.Doubles[1] = draw(modes[1]);
        values.Note = notes[below(static_cast<int32_t>(std::size(notes)))];
        bool isNew = false;
        const TStorageDouble doubles[] = {{0, values.Doubles[0]}, {1, values.Doubles[1]}};
        const TStorageString strings[] = {{0, values.Note}};
        const TRecordRef record = storage.SetRecord(items, doubles, strings, false, isNew);
        // Missing values are set as they are: a write skips them.
        for (int32_t field = 0; field < 2; ++field) {
            if (below(15) != 0) continue;
            storage.SetDoubleValue(record, field, NoDoubleValue);
            values.Doubles[field] = NoDoubleValue;
        }
        if (below(30) == 0) {
            storage.SetStringValue(record, 0, NoStringValue);
            values.Note = NoStringValue;
        }
        table[items] = values;
    };
    const auto remove = [&](int32_t count) {
        for (int32_t index = 0; index < count && !table.empty(); ++index) {
            auto victim = table.begin();
            std::advance(victim, below(static_cast<int32_t>(table.size())));
            ASSERT_TRUE(storage.DeleteRecord(victim->first));
            table.erase(victim);
        }
    };
    const int32_t records = 300 + below(2500);
    for (int32_t index = 0; index < records / 2; ++index) write(randomKey());
    remove(below(20));
    storage.Order();
    for (int32_t index = records / 2; index < records; ++index) write(randomKey());
    // Removal marks among the ordered records and removals from the delta.
    remove(below(40));

    // Item conditions, factors and field conditions.
    TStorageItemsFilter filter(levels);
    std::vector<std::set<int32_t>> admitted(static_cast<size_t>(levels));
    std::vector<bool> filtered(static_cast<size_t>(levels), false);
    // Conditions admitting most items or few; sometimes the first item of level 0 and only days it
    // has no record of.
    const bool disjoint = below(8) == 0;
    for (int32_t level = 0; level < levels; ++level) {
        if (below(3) != 0 && !(disjoint && level < 2)) continue;
        filtered[static_cast<size_t>(level)] = true;
        std::vector<int32_t> in, out;
        const bool selective = below(2) == 0;
        for (const int32_t item : levelItems(level)) {
            bool admit = selective ? below(4) == 0 : below(4) != 0;
            if (disjoint && level == 0) admit = item == itemOf(0, 0);
            if (disjoint && level == 1) admit = item >= 20;
            (admit ? in : out).push_back(item);
        }
        if (below(2) == 0) {
            filter.SetItems(level, in, false);
        } else {
            filter.SetItems(level, out, true);
        }
        admitted[static_cast<size_t>(level)] = std::set<int32_t>(in.begin(), in.end());
    }
    std::map<int32_t, std::map<int32_t, double>> factors;
    if (below(3) == 0) {
        const int32_t level = below(levels);
        const bool grid = below(2) == 0;
        const double onGrid[] = {2, -1, 0.5, 3, 0, 1};
        const double offGrid[] = {0.1, 1.7, -2.3, 1};
        std::vector<std::pair<int32_t, double>> pairs;
        for (const int32_t item : levelItems(level)) {
            if (below(2) == 0) continue;
            pairs.emplace_back(item, grid ? onGrid[below(6)] : offGrid[below(4)]);
            factors[level][item] = pairs.back().second;
        }
        filter.SetFactors(level, pairs);
    }
    TStorageFieldsFilter fields(storage);
    if (below(2) == 0) {
        const TCompare compares[] = {TCompare::cpGreaterEqual, TCompare::cpLess, TCompare::cpUnequal};
        fields.Add(
            {TStorageFieldKind::fkDouble, below(2), compares[below(3)], static_cast<double>(below(200) - 100), {}, {}});
    }
    if (below(4) == 0) {
        const TCompare compares[] = {TCompare::cpEqual, TCompare::cpGreater, TCompare::cpContains};
        fields.Add({TStorageFieldKind::fkString, 0, compares[below(3)], 0, u"a", {}});
    }
    if (below(4) == 0) {
        const int32_t level = below(levels);
        std::vector<int32_t> items;
        for (const int32_t item : levelItems(level))
            if (below(3) != 0) items.push_back(item);
        fields.Add({TStorageFieldKind::fkDimension, level, TCompare::cpEqual, 0, {}, items});
    }
    // Records written after the conditions: an unordered delta, new texts past the prepared ones.
    for (int32_t index = 0, more = below(30); index < more; ++index) write(randomKey());

    // The selects: dimensions (the days possibly as months), values of every kind, some grouped.
    struct TDimensionChoice {
        int32_t Level;
        bool Months;
    };
    std::vector<TDimensionChoice> dimensions;
    for (int32_t level = 0; level < levels; ++level) {
        if (below(2) != 0) continue;
        if (level == 1 && below(3) == 0) {
            dimensions.push_back({1, false});
            dimensions.push_back({1, true});
        } else {
            dimensions.push_back({level, level == 1 && below(2) == 0});
        }
    }
    std::shuffle(dimensions.begin(), dimensions.end(), random);
    struct TGroupChoice {
        int32_t Level;
        bool Months;
        std::set<int32_t> Items;
    };
    struct TValueChoice {
        TSelectKind Kind;
        TValueCalc Calc;
        int32_t Field;
        int32_t CountLevel;
        bool CountMonths;
        std::vector<TGroupChoice> Groups;
    };
    const TValueCalc doubleKinds[] = {TValueCalc::vcSum,     TValueCalc::vcMax,   TValueCalc::vcMin,
                                      TValueCalc::vcAverage, TValueCalc::vcCount, TValueCalc::vcSet,
                                      TValueCalc::vcFactor,  TValueCalc::vcTarget};
    const TValueCalc stringKinds[] = {TValueCalc::vcSum,       TValueCalc::vcMax, TValueCalc::vcMin,
                                      TValueCalc::vcCount,     TValueCalc::vcSet, TValueCalc::vcAverage,
                                      TValueCalc::vcCountItems};
    std::vector<TValueChoice> values;
    for (int32_t index = 0, count = 1 + below(5); index < count; ++index) {
        TValueChoice choice{TSelectKind::skDouble, doubleKinds[below(8)], below(2), -1, false, {}};
        if (below(4) == 0) {
            choice.Kind = TSelectKind::skString;
            choice.Calc = stringKinds[below(7)];
            choice.Field = 0;
        } else if (below(5) == 0) {
            choice.Calc = TValueCalc::vcCountItems;
            choice.CountLevel = below(levels);
            choice.CountMonths = choice.CountLevel == 1 && below(2) == 0;
        }
        for (int32_t group = 0, groups = below(3) == 0 ? 1 + below(2) : 0; group < groups; ++group) {
            TGroupChoice entry{below(levels), false, {}};
            entry.Months = entry.Level == 1 && below(2) == 0;
            if (entry.Months) {
                for (int32_t month = 1; month <= 5; ++month)
                    if (below(2) == 0) entry.Items.insert(month);
            } else {
                for (const int32_t item : levelItems(entry.Level))
                    if (below(3) != 0) entry.Items.insert(item);
            }
            // A select has one group per dimension: a second one would add to its items.
            const bool taken = std::any_of(choice.Groups.begin(), choice.Groups.end(), [&](const TGroupChoice& other) {
                return other.Level == entry.Level && other.Months == entry.Months;
            });
            if (!taken) choice.Groups.push_back(entry);
        }
        values.push_back(choice);
    }
    const auto select = [&](TStorageSelect& selects) {
        for (const TDimensionChoice& choice : dimensions) {
            TSelect dimension;
            dimension.Kind = TSelectKind::skDimension;
            dimension.StorageIndex = choice.Level;
            dimension.Dimension = choice.Months ? kMonthDimension : choice.Level + 1;
            dimension.Conversion = choice.Months ? &months : nullptr;
            dimension.Name = dimension.Caption = u"D" + IntToStr(dimension.Dimension);
            selects.AddSelect(dimension);
        }
        for (const TValueChoice& choice : values) {
            TSelect value;
            value.Kind = choice.Kind;
            value.ValueCalc = choice.Calc;
            value.StorageIndex = choice.CountLevel >= 0 ? choice.CountLevel : choice.Field;
            value.Name = choice.Kind == TSelectKind::skString ? TString(u"Note")
                         : choice.CountLevel >= 0 ? (choice.CountMonths ? u"M" : u"D") + IntToStr(choice.CountLevel)
                         : choice.Field == 0      ? TString(u"Amount")
                                                  : TString(u"Price");
            value.Conversion = choice.CountMonths ? &months : nullptr;
            value.Caption = value.Name + ValueCalcToText(choice.Calc);
            value.IsGroup = !choice.Groups.empty();
            for (const TGroupChoice& group : choice.Groups) {
                TSelectGroup& added = value.AddGroup(group.Level, group.Months ? &months : nullptr,
                                                     group.Months ? kMonthDimension : group.Level + 1);
                for (const int32_t item : group.Items) added.AddItem(item);
            }
            selects.AddSelect(value);
        }
    };

    // The reference: records in key order (the walk's), result records by their items.
    std::vector<std::pair<int32_t, const TItemConversion*>> resultLevels;
    for (int32_t level = 0; level < levels; ++level) {
        for (const TDimensionChoice& choice : dimensions)
            if (choice.Level == level && !choice.Months) {
                resultLevels.emplace_back(level, nullptr);
                break;
            }
        for (const TDimensionChoice& choice : dimensions)
            if (choice.Level == level && choice.Months) {
                resultLevels.emplace_back(level, &months);
                break;
            }
    }
    struct TReferenceCell {
        TAggregateDouble Cell;
        std::vector<int32_t> Counter;
        TString Text;
    };
    std::map<TKey, std::vector<TReferenceCell>> reference;
    for (const auto& [items, record] : table) {
        bool passes = true;
        for (int32_t level = 0; level < levels; ++level)
            if (filtered[static_cast<size_t>(level)] &&
                !admitted[static_cast<size_t>(level)].count(items[static_cast<size_t>(level)]))
                passes = false;
        for (const TFieldFilter& condition : fields.List()) {
            if (condition.Kind == TStorageFieldKind::fkDouble)
                passes = passes && TStorageFieldsFilter::CheckDouble(condition.Compare, record.Doubles[condition.Index],
                                                                     condition.DoubleValue);
            if (condition.Kind == TStorageFieldKind::fkString)
                passes =
                    passes && TStorageFieldsFilter::CheckText(condition.Compare, record.Note, condition.StringValue);
            if (condition.Kind == TStorageFieldKind::fkDimension)
                passes = passes && std::binary_search(condition.Items.begin(), condition.Items.end(),
                                                      items[static_cast<size_t>(condition.Index)]);
        }
        if (!passes) continue;
        TKey key;
        for (const auto& [level, conversion] : resultLevels)
            key.push_back(Convert(conversion, items[static_cast<size_t>(level)]));
        if (key.empty()) key.push_back(kDefaultItem);
        std::vector<TReferenceCell>& cells = reference[key];
        cells.resize(values.size());
        double factor = 1;
        for (const auto& [level, byItem] : factors) {
            const auto found = byItem.find(items[static_cast<size_t>(level)]);
            factor *= found == byItem.end() ? 1.0 : found->second;
        }
        for (size_t index = 0; index < values.size(); ++index) {
            const TValueChoice& choice = values[index];
            bool inGroups = true;
            for (const TGroupChoice& group : choice.Groups)
                inGroups = inGroups && group.Items.count(Convert(group.Months ? &months : nullptr,
                                                                 items[static_cast<size_t>(group.Level)]));
            TReferenceCell& cell = cells[index];
            if (choice.Kind == TSelectKind::skString) {
                if (inGroups) AggregateString(choice.Calc, record.Note, cell.Text);
            } else if (choice.CountLevel >= 0) {
                const int32_t item =
                    Convert(choice.CountMonths ? &months : nullptr, items[static_cast<size_t>(choice.CountLevel)]);
                AggregateCountItems(inGroups ? item : -1, cell.Counter, cell.Cell);
            } else {
                double value = inGroups ? record.Doubles[choice.Field] : NoDoubleValue;
                if (factor != 1 && !IsNoValue(value)) value *= factor;
                AggregateDouble(choice.Calc, value, cell.Cell);
            }
        }
    }
    std::vector<TRow> expected;
    for (const auto& [key, cells] : reference) {
        TRow& row = expected.emplace_back();
        row.Items = key;
        for (size_t index = 0; index < values.size(); ++index) {
            if (values[index].Kind == TSelectKind::skString) {
                row.Texts.push_back(cells[index].Text);
            } else {
                row.Cells.push_back(CellBits(cells[index].Cell));
                row.Counters.push_back(cells[index].Counter);
            }
        }
    }

    const int32_t threads = 2 + below(7);
    // The ranged scans walk every upper level with conditions for record ranges; the others only
    // levels with one node per 64 records or fewer, as a large table's first level.
    const int64_t dense = int64_t(1) << 22;
    const TVariant variants[] = {
        {"walk", TConsolidationMethod::cmWalk, false, 1, 65536, dense, 64},
        {"parallel walk", TConsolidationMethod::cmWalk, true, 3, 65536, dense, 64},
        {"scan", TConsolidationMethod::cmScan, false, 1, 1 + below(400), dense, 64},
        {"parallel scan", TConsolidationMethod::cmScan, true, threads, 1 + below(400), dense, 64},
        {"parallel hashed scan", TConsolidationMethod::cmScan, true, threads, 1 + below(400), below(4), 64},
        {"scan, PARALLEL=FALSE", TConsolidationMethod::cmScan, false, threads, 1 + below(400), dense, 64},
        {"ranged scan", TConsolidationMethod::cmScan, false, 1, 1 + below(400), dense, 1},
        {"parallel ranged scan", TConsolidationMethod::cmScan, true, threads, 1 + below(400), dense, 1},
        {"parallel hashed ranged scan", TConsolidationMethod::cmScan, true, threads, 1 + below(400), below(4), 1},
    };
    for (const TVariant& variant : variants) {
        SCOPED_TRACE(variant.Name);
        TStorageSelect selects;
        select(selects);
        TConsolidationPlan plan;
        plan.Storage = &storage;
        plan.Selects = &selects;
        plan.ItemsFilter = &filter;
        plan.FieldsFilter = &fields;
        plan.Parallel = variant.Parallel;
        plan.Threads = variant.Threads;
        plan.ParallelRecords = 1;
        plan.ScanWorkerRecords = 1;
        plan.ScanOrderedWorkerRecords = 1;
        plan.Method = variant.Method;
        plan.ScanMorselRecords = variant.Morsel;
        plan.ScanDenseGroups = variant.Dense;
        plan.ScanRangeRecords = variant.RangeRecords;
        TConsolidationStorage result;
        ASSERT_TRUE(result.ConsolidateRecords(plan));
        EXPECT_EQ(Rows(result, selects), expected);
        // An items filter that admits nothing ends the fill before the source is read.
        if (variant.Method == TConsolidationMethod::cmScan && filter.Valid()) {
            EXPECT_NE(result.Path(), TConsolidationPath::cpWalk);
            ++paths.Paths[result.Path()];
            ++paths.Ranges[std::min<int64_t>(result.ScanRanges(), 2)];
            EXPECT_TRUE(variant.Parallel || !result.Parallel());
            EXPECT_EQ(result.Parallel(), result.Path() == TConsolidationPath::cpScanCertified ||
                                             result.Path() == TConsolidationPath::cpScanOrdered);
        }
    }
}

TEST(ConsolidationScanTest, ScanWalkAndReferenceAgreeBitForBit) {
    int32_t seeds = 40;
    if (const char* more = std::getenv("MOLVEX_SCAN_SEEDS"); more != nullptr) seeds = std::max(1, std::atoi(more));
    TPathCounts paths;
    for (int32_t seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        CompareSeed(static_cast<uint32_t>(seed), paths);
        if (HasFatalFailure() || HasFailure()) break;
    }
    // Every path of the scan was taken by some seed.
    EXPECT_GT(paths.Paths[TConsolidationPath::cpScan], 0);
    EXPECT_GT(paths.Paths[TConsolidationPath::cpScanCertified], 0);
    EXPECT_GT(paths.Paths[TConsolidationPath::cpScanOrdered], 0);
    // And read all records, or the ranges of admitted nodes: none, one, several.
    for (const int64_t ranges : {-1, 0, 1, 2}) EXPECT_GT(paths.Ranges[ranges], 0) << ranges << " ranges";
}

// ---- The certificate ---------------------------------------------------------------------------

// A parallel scan merges partial sums only where no addition can round; elsewhere it adds each
// group's values in record order after the scan. Either way the sums are the walk's.
TEST(ConsolidationScanTest, TheCertificateTakesOnlyExactSums) {
    const double twoTo53 = std::ldexp(1.0, 53);
    const struct {
        const char* Name;
        std::vector<double> Values;
        std::vector<double> Factors;  // per item of level 0; empty: none
        bool Certified;
    } cases[] = {
        {"integers", {1, -2, 3, 1000000, -0.0}, {}, true},
        {"halves and quarters", {0.5, -0.25, 1.75}, {}, true},
        {"2^53 - 1 and 1 may reach 2^53", {twoTo53 - 1, 1, 0}, {}, false},
        {"even numbers past 2^53", {twoTo53 + 2, 2, -4}, {}, true},
        {"tenths off any grid the sum fits", {0.1, 0.2, 0.1}, {}, false},
        {"two tenths fit", {0.1, 0.1}, {}, true},
        {"subnormals", {5e-324, -std::ldexp(3.0, -1070), std::ldexp(1.0, -1060)}, {}, true},
        {"a NaN", {1, kNaN, 2}, {}, false},
        {"an infinity", {1, kInf, 2}, {}, false},
        {"missing values do not count", {1, NoDoubleValue, 2}, {}, true},
        {"huge", {1e308, 1e308}, {}, false},
        {"factors on a grid", {3, 5, 7}, {0.5, 2, -4}, true},
        {"factors off the grid", {3, 5, 7}, {0.1, 1, 1}, false},
        {"factors all zero", {0.1, 0.7, 1e300}, {0, 0, 0}, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.Name);
        TStorage storage;
        storage.AddDimension(Dimension(1));
        storage.AddDimension(Dimension(2));
        storage.AddDouble(u"Amount", TValueCalc::vcSet);
        // The values, then zeros: enough records for the consolidation to choose the scan itself.
        for (size_t index = 0; index < static_cast<size_t>(kScanRecords) + 100; ++index) {
            bool isNew = false;
            const TStorageDouble doubles[] = {{0, index < entry.Values.size() ? entry.Values[index] : 0.0}};
            storage.SetRecord(TKey{static_cast<int32_t>(index % 3), static_cast<int32_t>(index)}, doubles, {}, false,
                              isNew);
        }
        TStorageItemsFilter filter(2);
        std::vector<std::pair<int32_t, double>> factors;
        for (size_t item = 0; item < entry.Factors.size(); ++item)
            factors.emplace_back(static_cast<int32_t>(item), entry.Factors[item]);
        if (!factors.empty()) filter.SetFactors(0, factors);
        const auto consolidate = [&](TConsolidationMethod method, bool parallel, TConsolidationPath& path,
                                     int64_t dense = int64_t(1) << 22) {
            TStorageSelect selects;
            TSelect level;
            level.Kind = TSelectKind::skDimension;
            level.StorageIndex = 0;
            level.Dimension = 1;
            level.Name = level.Caption = u"D1";
            selects.AddSelect(level);
            TSelect sum;
            sum.Kind = TSelectKind::skDouble;
            sum.StorageIndex = 0;
            sum.ValueCalc = TValueCalc::vcSum;
            sum.Name = sum.Caption = u"Amount";
            selects.AddSelect(sum);
            TConsolidationPlan plan;
            plan.Storage = &storage;
            plan.Selects = &selects;
            plan.ItemsFilter = &filter;
            plan.Method = method;
            plan.Parallel = parallel;
            plan.Threads = 4;
            plan.ParallelRecords = 1;
            plan.ScanWorkerRecords = 1;
            plan.ScanOrderedWorkerRecords = 1;
            plan.ScanMorselRecords = 500;
            plan.ScanDenseGroups = dense;
            TConsolidationStorage result;
            EXPECT_TRUE(result.ConsolidateRecords(plan));
            path = result.Path();
            return Rows(result, selects);
        };
        TConsolidationPath path = TConsolidationPath::cpWalk;
        const std::vector<TRow> walked = consolidate(TConsolidationMethod::cmWalk, false, path);
        EXPECT_EQ(consolidate(TConsolidationMethod::cmScan, true, path), walked);
        const TConsolidationPath parallel =
            entry.Certified ? TConsolidationPath::cpScanCertified : TConsolidationPath::cpScanOrdered;
        EXPECT_EQ(path, parallel);
        consolidate(TConsolidationMethod::cmAuto, true, path);
        EXPECT_EQ(path, parallel);
        EXPECT_EQ(consolidate(TConsolidationMethod::cmScan, false, path), walked);
        EXPECT_EQ(path, TConsolidationPath::cpScan);
        // Hashed groups keep such sums on one worker: left to choose, the consolidation then walks
        // this plan, which the walk divides among threads.
        EXPECT_EQ(consolidate(TConsolidationMethod::cmAuto, true, path, 0), walked);
        EXPECT_EQ(path, entry.Certified ? TConsolidationPath::cpScanCertified : TConsolidationPath::cpWalk);
    }
}

// ---- The record-order path --------------------------------------------------------------------------

// Sums of cents are off every grid their sums fit, so a parallel scan adds each group's values in
// record order after reading them. Against plain sums in key order, bit for bit: a few groups in long
// runs (the first level, six years: a group per range on six threads or more, several on fewer),
// many groups in runs (the days), groups changing nearly every record (the customers) and a few
// groups that do (seven kinds: on eight threads fourteen chains of additions, both fields', added
// while the scan runs, thousands of morsels of 37 records among them), with many ranges of groups,
// morsels cut inside runs, and values missing at any place of a run. Large amounts
// make nearly every reordering of a group's additions round differently. Three workers of about
// 38,000 records each fill more than one block of pairs per range of customers.
// Every pair of an element of first and one of second.
template <typename A, typename B>
auto Pairs(const A& first, const B& second) {
    std::vector<std::pair<typename std::decay_t<decltype(*std::begin(first))>,
                          typename std::decay_t<decltype(*std::begin(second))>>>
        pairs;
    for (const auto& a : first)
        for (const auto& b : second) pairs.emplace_back(a, b);
    return pairs;
}

TEST(ConsolidationScanTest, RecordOrderSumsEqualPlainSumsInKeyOrder) {
    constexpr int32_t kDays = 2400;
    constexpr int32_t kCustomers = 64;
    TStorage storage;
    for (int32_t level = 0; level < 4; ++level) storage.AddDimension(Dimension(level + 1));
    storage.AddDouble(u"Amount", TValueCalc::vcSet);
    storage.AddDouble(u"Price", TValueCalc::vcSet);
    storage.AddDouble(u"Cost", TValueCalc::vcSet);
    std::mt19937 random(7);
    std::map<TKey, std::array<double, 3>> table;
    for (int32_t day = 0; day < kDays; ++day) {
        for (int32_t customer = 0; customer < kCustomers; ++customer) {
            if (random() % 4 == 0) continue;
            double amount = (static_cast<double>(random() % 2000001) - 1000000) / 100;
            if (random() % 50 == 0) amount += random() % 2 == 0 ? 3.1e12 : -2.9e12;
            const double price =
                random() % 9 == 0 ? NoDoubleValue : static_cast<double>(random() % 100000) / 100 + 0.01;
            // Negative amounts of cents, some halfway between the steps of the sums of billions
            // they make.
            const double cost = -1e6 - (random() % 5 == 0 ? std::ldexp(static_cast<double>(2 * (random() % 1000) + 1),
                                                                       -20 - static_cast<int>(random() % 2))
                                                          : static_cast<double>(random() % 10000) / 100);
            // Seven kinds that change nearly every record: few groups, each in every morsel.
            const TKey key{day / 400, day, customer, (customer * 5 + day) % 7};
            table[key] = {amount, price, cost};
            // A missing price is set as it is: a write skips it.
            bool isNew = false;
            const TStorageDouble doubles[] = {{0, amount}, {1, price}, {2, cost}};
            const TRecordRef record = storage.SetRecord(key, doubles, {}, false, isNew);
            if (IsNoValue(price)) storage.SetDoubleValue(record, 1, NoDoubleValue);
        }
    }
    struct TSums {
        double Sum[3] = {0, 0, 0};
        int32_t Count[3] = {0, 0, 0};
    };
    const char* const shapes[] = {"runs of one year", "runs of one day", "a new customer nearly every record",
                                  "seven kinds interleaved"};
    for (const int32_t level : {0, 1, 2, 3}) {
        SCOPED_TRACE(shapes[level]);
        std::map<int32_t, TSums> expected;
        for (const auto& [key, values] : table) {
            TSums& sums = expected[key[static_cast<size_t>(level)]];
            for (size_t field = 0; field < 3; ++field) {
                if (IsNoValue(values[field])) continue;
                sums.Sum[field] += values[field];
                ++sums.Count[field];
            }
        }
        const struct {
            bool Parallel;
            int32_t Threads;
            int32_t Morsel;
        } variants[] = {{false, 1, 65536}, {false, 1, 700}, {true, 3, 700},
                        {true, 3, 65536},  {true, 4, 2053}, {true, 8, 700}, {true, 8, 37}};
        // Amount's values of both signs make every batch of a query add value by value; Price and
        // Cost alone add batches at once.
        const std::vector<std::vector<int32_t>> fieldSets = {{0, 1}, {1}, {2}};
        for (const auto& [variant, fields] : Pairs(variants, fieldSets)) {
            SCOPED_TRACE(testing::Message() << variant.Threads << " threads, morsels of " << variant.Morsel << ", "
                                            << fields.size() << " fields from " << fields[0]);
            TStorageSelect selects;
            TSelect group;
            group.Kind = TSelectKind::skDimension;
            group.StorageIndex = level;
            group.Dimension = level + 1;
            group.Name = group.Caption = u"D";
            selects.AddSelect(group);
            for (const int32_t field : fields) {
                TSelect sum;
                sum.Kind = TSelectKind::skDouble;
                sum.StorageIndex = field;
                sum.ValueCalc = TValueCalc::vcSum;
                sum.Name = sum.Caption = field == 0 ? u"Amount" : field == 1 ? u"Price" : u"Cost";
                selects.AddSelect(sum);
            }
            TConsolidationPlan plan;
            plan.Storage = &storage;
            plan.Selects = &selects;
            plan.Method = TConsolidationMethod::cmScan;
            plan.Parallel = variant.Parallel;
            plan.Threads = variant.Threads;
            plan.ParallelRecords = 1;
            plan.ScanWorkerRecords = 1;
            plan.ScanOrderedWorkerRecords = 1;
            plan.ScanMorselRecords = variant.Morsel;
            TConsolidationStorage result;
            ASSERT_TRUE(result.ConsolidateRecords(plan));
            EXPECT_EQ(result.Path(), variant.Parallel ? TConsolidationPath::cpScanOrdered : TConsolidationPath::cpScan);
            ASSERT_EQ(result.Count(), static_cast<int64_t>(expected.size()));
            auto sums = expected.begin();
            for (uint32_t record = 0; record < expected.size(); ++record, ++sums) {
                ASSERT_EQ(result.Items(record)[0], sums->first);
                for (size_t at = 0; at < fields.size(); ++at) {
                    const auto field = static_cast<size_t>(fields[at]);
                    const TAggregateDouble& cell = result.DoubleCell(record, selects.List()[1 + at].NewStorageIndex);
                    EXPECT_EQ(Bits(cell.Value), Bits(sums->second.Sum[field]))
                        << "group " << sums->first << " field " << field << ": " << cell.Value << " against "
                        << sums->second.Sum[field];
                    EXPECT_EQ(cell.Count, sums->second.Count[field]) << "group " << sums->first << " field " << field;
                }
            }
        }
    }
    // The pair blocks stay with the columns' workers between requests and all go back to the
    // system once the server idles: a block that a dropped worker did not give back would keep
    // its slab.
    EXPECT_GT(TPairBlock::SlabCount(), 0u);
    TRecordColumns::ReleaseScratch();
    EXPECT_EQ(TPairBlock::SlabCount(), 0u);
}

TEST(ConsolidationScanTest, PairBlocksShareSlabsAndEachSlabGoesWhenNoBlockIsHeld) {
    TRecordColumns::ReleaseScratch();
    ASSERT_EQ(TPairBlock::SlabCount(), 0u);
    constexpr uint32_t kPerSlab = TPairBlock::kSlabBlocks;
    std::vector<TPairBlock> blocks;
    for (uint32_t block = 0; block < 2 * kPerSlab + 1; ++block) blocks.push_back(TPairBlock::New());
    EXPECT_EQ(TPairBlock::SlabCount(), 3u);
    // Every block's two arrays are its own.
    for (uint32_t block = 0; block < blocks.size(); ++block) {
        std::fill_n(blocks[block].Groups(), TPairBlock::kPairs, block);
        std::fill_n(blocks[block].Values(), TPairBlock::kPairs, block + 0.5);
    }
    for (uint32_t block = 0; block < blocks.size(); ++block) {
        EXPECT_EQ(std::count(blocks[block].Groups(), blocks[block].Groups() + TPairBlock::kPairs, block),
                  TPairBlock::kPairs);
        EXPECT_EQ(std::count(blocks[block].Values(), blocks[block].Values() + TPairBlock::kPairs, block + 0.5),
                  TPairBlock::kPairs);
    }
    // A block let go leaves room that the next block takes before a slab is added.
    blocks.erase(blocks.begin());
    EXPECT_EQ(TPairBlock::SlabCount(), 3u);
    blocks.push_back(TPairBlock::New());
    blocks.push_back(TPairBlock::New());
    EXPECT_EQ(TPairBlock::SlabCount(), 3u);
    // Spare blocks trimmed go back, and the last slab goes with its last block.
    TPairBlocks spare;
    TPairBlock last = std::move(blocks.back());
    blocks.pop_back();
    for (TPairBlock& block : blocks) spare.Give(std::move(block));
    blocks.clear();
    EXPECT_EQ(spare.Bytes(), (2 * kPerSlab + 1) * TPairBlock::kBytes);
    spare.Trim(0);
    EXPECT_EQ(spare.Bytes(), 0u);
    EXPECT_EQ(TPairBlock::SlabCount(), 1u);
    last = TPairBlock();
    EXPECT_EQ(TPairBlock::SlabCount(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(ConsolidationScanDeathTest, AnOverrunOfAPairBlockIsReported) {
    const TPairBlock block = TPairBlock::New();
    volatile double* values = block.Values();
    volatile uint32_t* groups = block.Groups();
    values[TPairBlock::kPairs - 1] = 1;
    groups[TPairBlock::kPairs - 1] = 1;
    EXPECT_DEATH(values[TPairBlock::kPairs] = 1, "use-after-poison");
    EXPECT_DEATH(groups[TPairBlock::kPairs] = 1, "use-after-poison");
}
#endif

// ---- Writes between queries ---------------------------------------------------------------------

TEST(ConsolidationScanTest, ScanFollowsWritesBetweenQueries) {
    TStorage storage;
    for (int32_t level = 0; level < 3; ++level) storage.AddDimension(Dimension(level + 1));
    storage.AddDouble(u"Amount", TValueCalc::vcSum);
    storage.AddString(u"Note", TValueCalc::vcSet);
    std::mt19937 random(11);
    const auto write = [&](TKey key, double amount, const TString& note) {
        bool isNew = false;
        const TStorageDouble doubles[] = {{0, amount}};
        const TStorageString strings[] = {{0, note}};
        storage.SetRecord(key, doubles, strings, false, isNew);
    };
    const auto fill = [&](int32_t count, int32_t firstItem, bool integral) {
        for (int32_t index = 0; index < count; ++index) {
            const double amount = static_cast<double>(random() % 1000) - 500;
            write({firstItem + static_cast<int32_t>(random() % 20), static_cast<int32_t>(random() % 50),
                   static_cast<int32_t>(random() % 30)},
                  integral ? amount : amount * 0.1, u"n" + IntToStr(static_cast<int64_t>(random() % 9)));
        }
    };
    const auto select = [](TStorageSelect& selects) {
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
        add(TSelectKind::skDouble, 1, TValueCalc::vcCountItems, u"D2");
        add(TSelectKind::skString, 0, TValueCalc::vcMin, u"Note");
    };
    const auto consolidate = [&](TConsolidationMethod method, bool parallel) {
        TStorageSelect selects;
        select(selects);
        TConsolidationPlan plan;
        plan.Storage = &storage;
        plan.Selects = &selects;
        plan.Method = method;
        plan.Parallel = parallel;
        plan.Threads = 4;
        plan.ParallelRecords = 1;
        plan.ScanWorkerRecords = 1;
        plan.ScanOrderedWorkerRecords = 1;
        plan.ScanMorselRecords = 500;
        TConsolidationStorage result;
        EXPECT_TRUE(result.ConsolidateRecords(plan));
        EXPECT_EQ(result.Path() == TConsolidationPath::cpWalk, method == TConsolidationMethod::cmWalk);
        return Rows(result, selects);
    };
    const auto expectSame = [&](const char* step, bool empty = false) {
        SCOPED_TRACE(step);
        const std::vector<TRow> walked = consolidate(TConsolidationMethod::cmWalk, false);
        EXPECT_EQ(walked.empty(), empty);
        EXPECT_EQ(consolidate(TConsolidationMethod::cmScan, false), walked);
        EXPECT_EQ(consolidate(TConsolidationMethod::cmScan, true), walked);
    };

    fill(6000, 0, true);
    expectSame("written");
    // New items on every level, and values written into ordered records off the grid.
    fill(300, 100, false);
    write({0, 0, 0}, 0.1, u"N");
    expectSame("new items and values");
    // Records of items removed, one by one and by item; empty ones cleaned.
    for (int32_t item = 100; item < 110; ++item)
        storage.DeleteRecords([item](int32_t level, int32_t at) { return level != 0 || at == item; },
                              [](const int32_t*, uint32_t) { return true; });
    EXPECT_FALSE(storage.DeleteRecord(TKey{100, 0, 0}));
    write({5, 5, 5}, 0, u"");
    storage.Clean();
    expectSame("items removed");
    storage.Clear();
    expectSame("cleared", true);
    fill(2000, 50, false);
    expectSame("written again");
}

}  // namespace
}  // namespace molvex
