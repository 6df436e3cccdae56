/*
 * Checks how field conditions decide which storage records pass, first as bare comparison rules
 * and then on real records. The static text and Double rules run over tables of cases, with no
 * storage involved. The filter itself runs over a small fixture storage: conditions are added to
 * it, the storage is walked, and the items of the passing records are compared with the expected
 * ones. Filter and storage stay linked, so records written after a condition was added are judged
 * by it as well.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "storage/Storage.h"
#include "storage/StorageFieldsFilter.h"

namespace molvex {
namespace {

TEST(StorageFieldsFilterTest, TextRulesIgnoreCase) {
    // Text is the record's side and Value the condition's. The two less-than rows prove that
    // ordering ignores case: by raw character codes "a" < "B" would be false (97 against 66) and
    // "B" <= "a" true. An empty Value is not treated alike: it fails Contains and Starts but
    // passes Ends.
    const struct {
        TCompare Compare;
        const char16_t* Text;
        const char16_t* Value;
        bool Holds;
    } cases[] = {
        {TCompare::cpContains, u"North", u"nor", true},
        {TCompare::cpContains, u"Northeast", u"NOR", true},
        {TCompare::cpContains, u"South", u"nor", false},
        {TCompare::cpContains, u"South", u"", false},  // an empty value never occurs
        {TCompare::cpNotContains, u"South", u"nor", true},
        {TCompare::cpNotContains, u"North", u"OR", false},
        {TCompare::cpNotContains, u"South", u"", true},
        {TCompare::cpStarts, u"Northeast", u"north", true},
        {TCompare::cpStarts, u"Northeast", u"east", false},
        {TCompare::cpStarts, u"Northeast", u"", false},
        {TCompare::cpEnds, u"Northeast", u"EAST", true},
        {TCompare::cpEnds, u"Northeast", u"", true},
        {TCompare::cpEqual, u"North", u"north", true},
        {TCompare::cpEqual, u"North", u"north ", false},  // blanks are not trimmed
        {TCompare::cpUnequal, u"North", u"north ", true},
        {TCompare::cpUnequal, u"North", u"NORTH", false},
        {TCompare::cpGreater, u"b", u"A", true},
        {TCompare::cpGreaterEqual, u"a", u"A", true},
        {TCompare::cpLess, u"a", u"B", true},
        {TCompare::cpLessEqual, u"B", u"a", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(TStorageFieldsFilter::CheckText(entry.Compare, entry.Text, entry.Value), entry.Holds)
            << static_cast<int>(entry.Compare) << " " << TString(entry.Text).size();
}

TEST(StorageFieldsFilterTest, DoubleRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN follows the usual floating-point rule: unequal to everything, and false in the equality
    // and ordering rows. The four text comparisons have no meaning for numbers and let the record
    // pass, even NotContains with 1 against 1.
    const struct {
        TCompare Compare;
        double Record;
        double Value;
        bool Holds;
    } cases[] = {
        {TCompare::cpEqual, 1, 1, true},
        {TCompare::cpEqual, nan, 1, false},
        {TCompare::cpUnequal, 1, 2, true},
        {TCompare::cpUnequal, nan, 1, true},
        {TCompare::cpGreater, 101, 100, true},
        {TCompare::cpGreater, 100, 100, false},
        {TCompare::cpGreaterEqual, 100, 100, true},
        {TCompare::cpLess, -1, 0, true},
        {TCompare::cpLessEqual, 0, 0, true},
        {TCompare::cpLessEqual, nan, 0, false},
        {TCompare::cpContains, 1, 2, true},
        {TCompare::cpNotContains, 1, 1, true},
        {TCompare::cpStarts, 1, 2, true},
        {TCompare::cpEnds, 1, 2, true},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(TStorageFieldsFilter::CheckDouble(entry.Compare, entry.Record, entry.Value), entry.Holds)
            << static_cast<int>(entry.Compare) << " " << entry.Record << " " << entry.Value;
}

class FieldsFilterRecords : public ::testing::Test {
protected:
    void SetUp() override {
        FStorage.AddDimension({1});
        FStorage.AddDouble(u"Amount");
        FStorage.AddString(u"Note");
        // The values are chosen so that each condition in the tests separates the records: only 50
        // lies below 100, and only "Banana" contains "an" or starts with "b".
        Write(1, 50, u"apple pie");
        Write(2, 150, u"Banana");
        Write(3, 250, u"cherry");
    }
    void Write(int32_t item, double amount, const TString& note) {
        bool isNew = false;
        const int32_t items[] = {item};
        const TStorageDouble doubles[] = {{0, amount}};
        const TStorageString strings[] = {{0, note}};
        FStorage.SetRecord(items, doubles, strings, false, isNew);
    }
    // The items of the records the filter lets through, in walk order.
    std::vector<int32_t> Passing(const TStorageFieldsFilter& filter) const {
        std::vector<int32_t> items;
        // The walk refuses no node, so the filter alone decides what is left out.
        FStorage.Walk([](int32_t, int32_t) { return true; },
                      [&](const int32_t* path, uint32_t position) {
                          // With a single level, path[0] is the record's whole key.
                          if (filter.Check(path, position)) items.push_back(path[0]);
                      });
        return items;
    }

    // As a fixture member it outlives the filters the tests build over it.
    TStorage FStorage;
};

TEST_F(FieldsFilterRecords, EveryConditionMustHold) {
    TStorageFieldsFilter filter(FStorage);
    // A filter without conditions lets every record through.
    EXPECT_EQ(Passing(filter), (std::vector<int32_t>{1, 2, 3}));
    // The comparison value goes in the slot of the field's kind: the number here, the text for a
    // String, the item list for a level.
    filter.Add({TStorageFieldKind::fkDouble, 0, TCompare::cpGreater, 100, {}, {}});
    EXPECT_EQ(Passing(filter), (std::vector<int32_t>{2, 3}));
    filter.Add({TStorageFieldKind::fkString, 0, TCompare::cpContains, 0, u"AN", {}});
    EXPECT_EQ(Passing(filter), (std::vector<int32_t>{2}));
    // The same condition again is kept once.
    filter.Add({TStorageFieldKind::fkString, 0, TCompare::cpContains, 0, u"AN", {}});
    EXPECT_EQ(filter.Count(), 2);
    // Without the clear, items 1 and 3 would still fail the "AN" condition and the next result
    // would be empty.
    filter.Clear();
    // A level condition holds for the items it was given.
    filter.Add({TStorageFieldKind::fkDimension, 0, TCompare::cpContains, 0, u"x", {1, 3}});
    EXPECT_EQ(Passing(filter), (std::vector<int32_t>{1, 3}));
    // An empty item list matches no item; it does not mean "no restriction".
    filter.Add({TStorageFieldKind::fkDimension, 0, TCompare::cpEqual, 0, u"none", {}});
    EXPECT_TRUE(Passing(filter).empty());
}

TEST_F(FieldsFilterRecords, TextsWrittenAfterTheConditionAreCheckedToo) {
    TStorageFieldsFilter filter(FStorage);
    filter.Add({TStorageFieldKind::fkString, 0, TCompare::cpStarts, 0, u"b", {}});
    // This text enters the storage only after the condition exists, so matches worked out once
    // when the condition was added would miss it.
    Write(4, 1, u"blueberry");
    Write(5, 1, u"");
    EXPECT_EQ(Passing(filter), (std::vector<int32_t>{2, 4}));
}

}  // namespace
}  // namespace molvex
