// The select list as the planner reads it from a request's column parameters: dimensions with
// their conversions, fields with kinds, captions and divisions, grouped fields and their errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HttpCommandStrings.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/query/ConversionPlan.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/SelectPlanner.h"
#include "storage/Storage.h"
#include "storage/StorageSelect.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using test::Lines;

// A table keyed by Region and Day with the Double field Amount and the String field Note; the user
// Clerk may read the regions North and South only.
class SelectPlanner : public ::testing::Test {
protected:
    // The order of the two AddDimension calls fixes the level numbers the tests expect later:
    // Region is 0 and Day is 1. Product exists in the database but is never made a level, so it
    // serves as the dimension that is not in the table.
    void SetUp() override {
        FRegion = &FDatabase.AddDimension(u"Region", u"North,East,South");
        FProduct = &FDatabase.AddDimension(u"Product");
        ASSERT_EQ(FLevels.AddDimension(*FRegion), 0);
        ASSERT_EQ(FLevels.AddDimension(*Dimensions().DayDimension()), 1);
        FStorage.AddDouble(u"Amount");
        FStorage.AddString(u"Note");
    }
    TDimensionList& Dimensions() const { return FDatabase.Dimensions(); }
    // The name has to be an existing item of Region, as the result of the search is used directly.
    int32_t Region(const char16_t* name) const { return FRegion->Items().FindItem(name)->Number(); }
    // The answer of one call, "OK" when it succeeded.
    std::string Run(const std::function<bool(TSelectPlanner&, TDataCommand&)>& call, TUser* user = nullptr) {
        auto command = FDatabase.Command({}, {}, user);
        // The planner is new for each call, but it writes into the fixture's FSelects and
        // FConversions. Entries therefore pile up within one test, and the later checks count on
        // their positions.
        TSelectPlanner planner(FLevels, Dimensions(), FConversions, FSelects);
        // The output is read only when the call returns false, so a message left by a successful
        // call would not show here.
        return call(planner, *command) ? "OK" : Lines(command->Output());
    }
    std::string Field(const char16_t* text, TValueCalc kind) {
        return Run([&](TSelectPlanner& planner, TDataCommand& command) {
            return planner.AddField(text, kind, command.Output());
        });
    }
    std::string Group(const char16_t* text, TValueCalc kind = TValueCalc::vcSum, TUser* user = nullptr) {
        return Run([&](TSelectPlanner& planner,
                       TDataCommand& command) { return planner.AddGroup(command, text, kind, true, false); },
                   user);
    }
    // Needs at least one entry, since the index is the count less one.
    const TSelect& Last() const { return FSelects[FSelects.Count() - 1]; }

    // FLevels is built from FStorage and the database's dimensions, so both must be declared
    // before it.
    test::TModelDatabase FDatabase{"select_planner"};
    TDimension* FRegion = nullptr;
    TDimension* FProduct = nullptr;
    TStorage FStorage;
    TLevelDimensions FLevels{FStorage, FDatabase.Dimensions()};
    TConversionPlan FConversions;
    TStorageSelect FSelects;
};

// An entry reads as field, caption and division, separated by dots. Brackets, outer blanks and
// letter case do not matter in the field's name. An empty or absent caption falls back to the
// field's own name, and a division that is absent, 0 or none becomes 1.
TEST_F(SelectPlanner, FieldEntries) {
    // StorageIndex counts within its own kind: Amount is 0 among the Doubles and Note is 0 among
    // the Strings. For COUNTITEMS it is the level instead, so Region gives 0 and Month gives 1,
    // the level of Day. In the rows with an error the columns after the answer are only fillers.
    const struct {
        const char16_t* Text;
        TValueCalc Kind;
        std::string Answer;
        TSelectKind SelectKind;
        int32_t StorageIndex;
        TString Caption;
        double Division;
    } cases[] = {
        {u"Amount.Mean amount.1000", TValueCalc::vcAverage, "OK", TSelectKind::skDouble, 0, u"Mean amount", 1000},
        {u"Amount", TValueCalc::vcSum, "OK", TSelectKind::skDouble, 0, u"Amount", 1},
        {u"[ aMOUNT ].[].0", TValueCalc::vcMax, "OK", TSelectKind::skDouble, 0, u"Amount", 1},
        {u"Amount.A.none", TValueCalc::vcSum, "OK", TSelectKind::skDouble, 0, u"A", 1},
        {u"note.Text", TValueCalc::vcMin, "OK", TSelectKind::skString, 0, u"Text", 1},
        // COUNTITEMS counts a dimension's items: on the Day level, and Month converted there.
        {u"Region", TValueCalc::vcCountItems, "OK", TSelectKind::skDouble, 0, u"Region", 1},
        {u"Month", TValueCalc::vcCountItems, "OK", TSelectKind::skDouble, 1, u"Month", 1},
        {u"Amount", TValueCalc::vcCountItems, "Error: Dimension not in table.|Field=Amount", TSelectKind::skDouble, -1,
         u"", 0},
        {u"Product", TValueCalc::vcCountItems, "Error: Dimension not in table.|Field=Product", TSelectKind::skDouble,
         -1, u"", 0},
        {u"Price", TValueCalc::vcSum, "Error: Field not in table.|Field=Price", TSelectKind::skDouble, -1, u"", 0},
        {u"Region", TValueCalc::vcSum, "Error: Field not in table.|Field=Region", TSelectKind::skDouble, -1, u"", 0},
        {u"Amount.a.b.c", TValueCalc::vcSum, "Error: Invalid name.", TSelectKind::skDouble, -1, u"", 0},
        {u"Amount.a.x", TValueCalc::vcSum, "Error: Invalid division.|Division=X", TSelectKind::skDouble, -1, u"", 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(StrToUtf8(entry.Text));
        const int32_t before = FSelects.Count();
        EXPECT_EQ(Field(entry.Text, entry.Kind), entry.Answer);
        if (entry.Answer != "OK") {
            // A refused entry must leave the list as it was; a half-made one would shift the
            // positions used after the loop.
            EXPECT_EQ(FSelects.Count(), before);
            continue;
        }
        ASSERT_EQ(FSelects.Count(), before + 1);
        EXPECT_EQ(Last().Kind, entry.SelectKind);
        EXPECT_EQ(Last().ValueCalc, entry.Kind);
        EXPECT_EQ(Last().StorageIndex, entry.StorageIndex);
        EXPECT_EQ(Last().Caption, entry.Caption);
        EXPECT_EQ(Last().Division, entry.Division);
    }
    // The source's spelling, and Month's conversion of the Day level.
    EXPECT_EQ(FSelects[2].Name, u"Amount");
    EXPECT_EQ(FSelects[4].Name, u"Note");
    // Region is a level itself, so its items are counted as they are stored.
    EXPECT_EQ(FSelects[5].Conversion, nullptr);
    ASSERT_NE(FSelects[6].Conversion, nullptr);
    // Items of Day are numbered by year, month and day, items of Month by year and month, so
    // 20240517 turns into 202405.
    EXPECT_EQ(FSelects[6].ConvertItem(20240517), 202405);
    // Seven entries succeeded: four on Amount, two item counts and the text Note. All but Note are
    // Doubles, which leaves six.
    EXPECT_EQ(FSelects.DoubleValueCalcs().size(), 6u);
}

TEST_F(SelectPlanner, DimensionEntries) {
    const auto dimension = [&](const char16_t* text) {
        return Run([&](TSelectPlanner& planner, TDataCommand& command) {
            return planner.AddDimension(text, false, command.Output());
        });
    };
    // Month is not a level, so it is taken from Day at index 1 through a conversion. The second
    // mention of region differs in case and caption, yet the first entry stays with its caption
    // Region.
    EXPECT_EQ(dimension(u"Month.Period,Region,region.Twice"), "OK");
    ASSERT_EQ(FSelects.DimensionCount(), 2);  // a dimension named twice is taken once
    EXPECT_EQ(FSelects[0].StorageIndex, 1);
    EXPECT_EQ(FSelects[0].Caption, u"Period");
    EXPECT_EQ(FSelects[0].Dimension, Dimensions().MonthDimension()->Number());
    ASSERT_NE(FSelects[0].Conversion, nullptr);
    EXPECT_EQ(FSelects[1].Conversion, nullptr);
    EXPECT_EQ(FSelects[1].Caption, u"Region");
    EXPECT_EQ(FSelects.LastDimension(), FRegion->Number());
    EXPECT_EQ(dimension(u"Product"), "Error: Dimension not in table.|Dimension=Product");
    // Only the first 17 characters are compared, which is the length of the expected message
    // without the details that follow it.
    EXPECT_EQ(dimension(u"Nowhere").substr(0, 17), "Error: Not found.");
    EXPECT_EQ(dimension(u"a.b.c.d"), "Error: Invalid name.");
    EXPECT_EQ(FSelects.Count(), 2);
}

TEST_F(SelectPlanner, GroupEntries) {
    // A group entry reads as the field, then a date offset and a date calculation joined by a dot,
    // then any number of dimension.item pairs. The rows leave out or spoil these parts in turn,
    // down to an item without its name and a field the table does not have.
    const struct {
        const char16_t* Text;
        std::string Answer;
    } errors[] = {
        {u"", "Error: No fields."},
        {u"Amount", "Error: No date Infos."},
        {u"Amount,0", "Error: Invalid date infos."},
        {u"Amount,x.NONE", "Error: Invalid date infos.|DateOffset=x"},
        {u"Amount,0.LATER", "Error: Invalid date infos.|DateCalc=LATER"},
        {u"Amount,0.NONE,Region", "Error: Invalid item."},
        {u"Price,0.NONE,Region.North", "Error: Field not in table.|Field=Price"},
    };
    for (const auto& entry : errors) {
        SCOPED_TRACE(StrToUtf8(entry.Text));
        EXPECT_EQ(Group(entry.Text), entry.Answer);
    }
    // None of the refused entries may leave anything behind, not even those whose field was valid.
    EXPECT_EQ(FSelects.Count(), 0);

    // No items and no rule: an ordinary field.
    EXPECT_EQ(Group(u"Amount.Plain,0.NONE"), "OK");
    // An offset of 0 with NONE changes nothing, so the entry must not be marked as a calculation
    // or a group.
    EXPECT_FALSE(Last().IsCalcOrGroup());
    EXPECT_EQ(Last().Caption, u"Plain");

    // Items of one dimension form one group; a month groups the Day level through its conversion.
    EXPECT_EQ(Group(u"Amount,-1.YEAR,Region.North,Region.South,Month.[2024-05]"), "OK");
    ASSERT_TRUE(Last().IsGroup);
    EXPECT_EQ(Last().DateOffset, -1);
    EXPECT_EQ(Last().DateCalc, TDateCalc::dcYear);
    // Three items make two groups, because the two regions share a level and the month belongs to
    // Day.
    ASSERT_EQ(Last().Groups.size(), 2u);
    // The groups are picked by their level and not by position, so the test does not depend on the
    // order in which the planner stores them.
    const TSelectGroup& regions = Last().Groups[Last().Groups[0].Index == 0 ? 0 : 1];
    EXPECT_EQ(regions.Items, (std::vector<int32_t>{Region(u"North"), Region(u"South")}));
    const TSelectGroup& months = Last().Groups[Last().Groups[0].Index == 0 ? 1 : 0];
    EXPECT_EQ(months.Index, 1);
    // The group holds the month's number while the records hold days, so a day can only be matched
    // after it has been converted.
    ASSERT_NE(months.Conversion, nullptr);
    EXPECT_EQ(months.Items, (std::vector<int32_t>{202405}));

    // Items the user may not read are left out; when none is left the group admits nothing
    // instead of falling away.
    TRole& role = FDatabase.AddRole(u"Clerks");
    TUser& clerk = FDatabase.AddUser(u"Clerk", &role);
    THttpCommandStrings output;
    // The role is granted North and South only, which leaves East unreadable for the clerk who
    // belongs to it.
    ASSERT_TRUE(FRegion->Items().SetItemRolePermission({.Items = {u"North,South"}}, output, {&role}));
    ASSERT_EQ(Lines(output), "");
    EXPECT_EQ(Group(u"Amount,0.NONE,Region.North,Region.East", TValueCalc::vcSum, &clerk), "OK");
    ASSERT_EQ(Last().Groups.size(), 1u);
    // East is dropped without an error: the answer above is still OK, and only North remains.
    EXPECT_EQ(Last().Groups[0].Items, (std::vector<int32_t>{Region(u"North")}));
    EXPECT_EQ(Group(u"Amount,0.NONE,Region.East", TValueCalc::vcMax, &clerk), "OK");
    ASSERT_TRUE(Last().IsGroup);
    ASSERT_EQ(Last().Groups.size(), 1u);
    // The empty group has to stay. If it were removed, the field would have no restriction on
    // Region left and would take in the amounts of every region, including those the clerk may not
    // read.
    EXPECT_TRUE(Last().Groups[0].Items.empty());
}

// Each text that names a calculated field is refused, while an empty text counts as nothing to do
// and succeeds. After that the defaults are tried on a list that already has a dimension.
TEST_F(SelectPlanner, CalculatedFieldsAreRefusedAndDefaultsFillIn) {
    const auto calc = [&](const char16_t* text) {
        return Run([&](TSelectPlanner& planner, TDataCommand& command) {
            return planner.AddCalc(text, false, command.Output());
        });
    };
    EXPECT_EQ(calc(u"Note"), "Error: Calculated fields are not supported.|Field=Note");
    EXPECT_EQ(calc(u"[].x"), "Error: Name is empty.");
    EXPECT_EQ(calc(u"a.b.c.d"), "Error: Invalid name.");
    EXPECT_EQ(calc(u""), "OK");
    EXPECT_EQ(FSelects.Count(), 0);

    TSelectPlanner planner(FLevels, Dimensions(), FConversions, FSelects);
    auto command = FDatabase.Command({});
    ASSERT_TRUE(planner.AddDimension(u"Region", false, command->Output()));
    // Only the fields are added here: Region was chosen before, and Amount and Note bring the
    // count to 3. Amount gets SUM as its kind, and Note, being a text, gets MIN.
    planner.CreateAll(false);
    ASSERT_EQ(FSelects.Count(), 3);
    EXPECT_EQ(FSelects.DimensionCount(), 1);
    EXPECT_EQ(FSelects[1].ValueCalc, TValueCalc::vcSum);
    EXPECT_EQ(FSelects[2].Kind, TSelectKind::skString);
    EXPECT_EQ(FSelects[2].ValueCalc, TValueCalc::vcMin);
    // Repeating the defaults must not add a second Amount or Note, and CreateAllDimensions does
    // not add Day next to the Region already chosen.
    planner.CreateAll(false);
    planner.CreateAllDoubles();
    planner.CreateAllDimensions();
    EXPECT_EQ(FSelects.Count(), 3);

    TStorageSelect records;
    TSelectPlanner listing(FLevels, Dimensions(), FConversions, records);
    // With true and an empty list, both dimensions come in ahead of the fields, which makes
    // Region, Day, Amount and Note. Amount now has the kind vcSet in place of vcSum.
    listing.CreateAll(true);
    ASSERT_EQ(records.Count(), 4);
    EXPECT_EQ(records[1].Name, u"Day");
    EXPECT_EQ(records[2].ValueCalc, TValueCalc::vcSet);
}

}  // namespace
}  // namespace molvex

namespace molvex {
namespace {

// A conversion kept from an earlier request is the one a build would give now: it follows the
// database's first month, and two databases never share one.
TEST(SharedConversion, FollowsTheDatabase) {
    // The second argument is the month in which the database's offset year begins, so the two
    // databases place some of the same days in different years.
    test::TModelDatabase april("shared_conversion_april", 4);
    test::TModelDatabase january("shared_conversion_january", 1);
    // Compares the kept conversion with a freshly built one and returns the numbers as a copy, so
    // they can still be compared after the database has changed.
    const auto check = [](const test::TModelDatabase& database) {
        const TDimension& day = *database.Dimensions().DayDimension();
        const TDimension& year = *database.Dimensions().OffsetYearDimension();
        const auto shared = SharedConversion(day, year);
        const TItemConversion built = BuildConversion(day, year);
        EXPECT_EQ(shared->First, built.First);
        EXPECT_EQ(shared->Numbers, built.Numbers);
        // This compares the pointers and not the contents: a second request must return the very
        // same object.
        EXPECT_EQ(SharedConversion(day, year), shared);  // kept while nothing changed
        return built.Numbers;
    };
    const std::vector<int32_t> fromApril = check(april);
    const std::vector<int32_t> fromJanuary = check(january);
    EXPECT_NE(fromApril, fromJanuary);
    // The April conversion has already been kept by the first check. If it were still handed out
    // after this change, the comparison with a new build inside check would fail.
    april.Database->SetOffsetMonth(1);
    // Once both years begin in January, the two databases must give the same numbers.
    EXPECT_EQ(check(april), fromJanuary);
}

}  // namespace
}  // namespace molvex
