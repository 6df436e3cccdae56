// The planner's side of a storage: the levels resolved against the model's dimensions, and the
// FILTERFIELD texts read into the engine's fields filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/query/FieldsFilterParser.h"
#include "model/tables/query/LevelDimensions.h"
#include "storage/Storage.h"
#include "storage/StorageFieldsFilter.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using test::Lines;

// A table keyed by Region and Day with the fields Amount (Double), Region (a Double named like the
// dimension) and Note (String), and a record per region.
class LevelPlanning : public ::testing::Test {
protected:
    // The levels are added through FLevels, and the asserted results fix the numbers the tests
    // rely on: Region is level 0 and Day is level 1. FProduct belongs to the model but gets no
    // level, which the refusals of a dimension outside the table need.
    void SetUp() override {
        FRegion = &FDatabase.AddDimension(u"Region", u"North,Northeast,South");
        FProduct = &FDatabase.AddDimension(u"Product");
        ASSERT_EQ(FLevels.AddDimension(*FRegion), 0);
        ASSERT_EQ(FLevels.AddDimension(*Dimensions().DayDimension()), 1);
        FStorage.AddDouble(u"Amount");
        FStorage.AddDouble(u"Region");
        FStorage.AddString(u"Note");
        // Gives North 50 and "red apple", Northeast 150 and "Green", South 250 and "yellow". The
        // index 0 in each field list is Amount among the Doubles and Note among the Strings; the
        // Double named Region gets no value. The Day number is the same throughout, so the region
        // alone keeps the three records apart.
        const char16_t* notes[] = {u"red apple", u"Green", u"yellow"};
        for (int32_t index = 0; index < 3; ++index) {
            const int32_t items[] = {Region(index), 40000};
            const TStorageDouble doubles[] = {{0, 50.0 + 100 * index}};
            const TStorageString strings[] = {{0, notes[index]}};
            bool isNew = false;
            FStorage.SetRecord(items, doubles, strings, false, isNew);
        }
    }
    TDimensionList& Dimensions() const { return FDatabase.Dimensions(); }
    // Turns a position in the item list into the item number that records are keyed by.
    int32_t Region(int32_t index) const { return FRegion->Items().Item(static_cast<size_t>(index)).Number(); }
    // The regions of the records a filter lets through.
    std::vector<TString> Passing(const TStorageFieldsFilter& filter) const {
        std::vector<TString> names;
        // The first callback accepts every item on every level, so the filter's own Check decides
        // alone. The names come out in walk order, and the expected lists are written in that
        // order.
        FStorage.Walk([](int32_t, int32_t) { return true; },
                      [&](const int32_t* items, uint32_t position) {
                          if (filter.Check(items, position))
                              names.push_back(FRegion->Items().FindItem(items[0])->Name());
                      });
        return names;
    }
    // The answer to one FILTERFIELD text, "OK" when it parsed.
    std::string Parse(TStorageFieldsFilter& filter, const char16_t* text) const {
        // The answer is built from the return value first: the output lines are read when AddField
        // returns false, joined by "|".
        THttpCommandStrings output;
        TFieldsFilterParser parser(FLevels, filter);
        return parser.AddField(text, output) ? "OK" : Lines(output);
    }

    // Members are built in the order they are declared, and FLevels takes FStorage and the
    // database's dimensions, so it has to come after both.
    test::TModelDatabase FDatabase{"storage_planner"};
    TDimension* FRegion = nullptr;
    TDimension* FProduct = nullptr;
    TStorage FStorage;
    TLevelDimensions FLevels{FStorage, FDatabase.Dimensions()};
};

TEST_F(LevelPlanning, FilterFieldTexts) {
    // Passing counts for the "OK" rows alone; an empty list there means that no record passes.
    // Amount is also compared as text: "Contains.5" finds the 5 in 50, 150 and 250. Conditions
    // joined by a comma must all hold: GE.100 leaves Northeast and South, and a Note ending in "w"
    // leaves South.
    const struct {
        const char16_t* Text;
        std::string Answer;
        std::vector<TString> Passing;
    } cases[] = {
        {u"", "OK", {u"North", u"Northeast", u"South"}},
        {u"Amount.GR.100", "OK", {u"Northeast", u"South"}},
        {u"[ amount ].[ge].[150]", "OK", {u"Northeast", u"South"}},
        {u"Amount.LS.1E2", "OK", {u"North"}},
        {u"Amount.GR.abc", "Error: Invalid value.|Value=abc", {}},
        {u"Amount.GR", "Error: Invalid filter field.", {}},
        {u"Amount.GR.1.2", "Error: Invalid filter field.", {}},
        {u"Amount.XX.1", "Error: Invalid compare.|Compare=XX", {}},
        {u"Price.EQ.1", "Error: Invalid field.|Field=Price", {}},
        // A name of a level and of a Double field names the level: its items compared by name.
        {u"Region.co.nor", "OK", {u"North", u"Northeast"}},
        {u"Region.NE.north", "OK", {u"Northeast", u"South"}},
        {u"Region.Equal.abc", "OK", {}},
        {u"Note.CO.OW", "OK", {u"South"}},
        {u"Note.NC.e", "OK", {}},
        {u"Note.Starts.GREEN", "OK", {u"Northeast"}},
        {u"Amount.Contains.5", "OK", {u"North", u"Northeast", u"South"}},
        {u"Amount.GE.100,Note.EN.W", "OK", {u"South"}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(StrToUtf8(entry.Text));
        // A new filter for each row, because AddField adds to the conditions the filter already
        // has.
        TStorageFieldsFilter filter(FStorage);
        EXPECT_EQ(Parse(filter, entry.Text), entry.Answer);
        if (entry.Answer == "OK") {
            EXPECT_EQ(Passing(filter), entry.Passing);
        }
    }
}

TEST_F(LevelPlanning, FilterFieldKeepsEarlierConditionsAndEachOnce) {
    // One filter is used for all the calls. The first text holds the same condition twice and then
    // a bad value: the parse fails, yet the condition read before the error stays, counted once.
    TStorageFieldsFilter filter(FStorage);
    EXPECT_EQ(Parse(filter, u"Amount.GR.100,Amount.GR.100,Amount.LS.x"), "Error: Invalid value.|Value=x");
    EXPECT_EQ(filter.Count(), 1);
    EXPECT_EQ(Parse(filter, u"Amount.GR.100"), "OK");
    EXPECT_EQ(Parse(filter, u"Region.CO.nor"), "OK");
    EXPECT_EQ(filter.Count(), 2);
    EXPECT_EQ(filter.List()[1].Kind, TStorageFieldKind::fkDimension);
    // Amount above 100 leaves Northeast and South, "nor" leaves North and Northeast, so the two
    // conditions together leave Northeast.
    EXPECT_EQ(Passing(filter), (std::vector<TString>{u"Northeast"}));

    // Starts on a value other than the expected one, so a call that returned true without setting
    // it would fail on the first keyword.
    TCompare compare = TCompare::cpEqual;
    for (const char16_t* keyword : {u"Unequal", u"NotEqual", u" ue ", u"NE"}) {
        ASSERT_TRUE(TFieldsFilterParser::ParseCompare(keyword, compare));
        EXPECT_EQ(compare, TCompare::cpUnequal);
    }
    EXPECT_FALSE(TFieldsFilterParser::ParseCompare(u"Like", compare));
}

TEST_F(LevelPlanning, DimensionsResolveToLevels) {
    THttpCommandStrings output;
    // Both results start on values the first call must change, 0 and false.
    int32_t level = -1;
    bool conversion = true;
    ASSERT_TRUE(FLevels.ParseDimension(*FRegion, level, conversion, output));
    EXPECT_EQ(level, 0);
    EXPECT_FALSE(conversion);
    // Month over a table keyed by Day: the Day level, its items converted.
    ASSERT_TRUE(FLevels.ParseDimension(*Dimensions().MonthDimension(), level, conversion, output));
    EXPECT_EQ(level, 1);
    EXPECT_TRUE(conversion);
    // This overload returns the level itself, or -1 with an error. The two successful calls before
    // it wrote nothing, as the output holds this one error.
    EXPECT_EQ(FLevels.ParseDimension(*FProduct, output), -1);
    EXPECT_EQ(Lines(output), "Error: Dimension not in table.|Dimension=Product");
    EXPECT_EQ(FLevels.FindDimension(u" region "), 0);
    EXPECT_EQ(FLevels.Dimension(1), Dimensions().DayDimension());

    // A table whose only date level is a weekday: no other date dimension converts to it.
    TStorage weekdays;
    TLevelDimensions weekdayLevels(weekdays, Dimensions());
    weekdayLevels.AddDimension(*FRegion);
    weekdayLevels.AddDimension(*Dimensions().FixedDimension(TDimensionKind::dkDayOfWeek));
    // Adding a level through the level list reaches the storage too: it reports level 1, the
    // weekday, as its date level.
    EXPECT_EQ(weekdays.DateDimension(), 1);
    // The output still holds the Product error, which would otherwise stand in front of the next
    // one.
    output.Clear();
    EXPECT_FALSE(weekdayLevels.ParseDimension(*Dimensions().MonthDimension(), level, conversion, output));
    EXPECT_EQ(Lines(output), "Error: Dimension not in table.|Dimension=Month");
}

TEST_F(LevelPlanning, AttributeFilterEntries) {
    // Count is checked on failures too: entries read before the bad one stay in the array, so
    // Region followed by Product leaves 1. Product, known to the model but on no level, gets the
    // same answer as a name nobody knows.
    const struct {
        const char16_t* Text;
        std::string Answer;
        size_t Count;
    } cases[] = {
        {u"", "OK", 0},
        {u"Region.Color.Red", "OK", 1},
        {u"Region.Color.Red,[Month].[Season].[Spring]", "OK", 2},
        {u"Region.Color", "Error: Invalid attribute.", 0},
        {u"Region.Color.Red,Product.Color.Red", "Error: Dimension not found.|Dimension=Product", 1},
        {u"Nowhere.Color.Red", "Error: Dimension not found.|Dimension=Nowhere", 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(StrToUtf8(entry.Text));
        THttpCommandStrings output;
        TAttributeFilterArray attributes;
        EXPECT_EQ(FLevels.ParseAttribute(entry.Text, attributes, output) ? "OK" : Lines(output), entry.Answer);
        ASSERT_EQ(attributes.size(), entry.Count);
        // An empty array has no entry 0 to look at. The rows with entries all begin with
        // Region.Color.Red, so the checks below fit each of them.
        if (entry.Count == 0) continue;
        EXPECT_EQ(attributes[0].Level, 0);
        EXPECT_EQ(attributes[0].AttributeDimension, FRegion);
        EXPECT_EQ(attributes[0].Attribute, (TAttribute{u"Color", u"Red"}));
        if (entry.Count == 2) {
            EXPECT_EQ(attributes[1].Level, 1);  // Month finds its items on the Day level
            EXPECT_EQ(attributes[1].AttributeDimension, Dimensions().MonthDimension());
        }
    }
}

}  // namespace
}  // namespace molvex
