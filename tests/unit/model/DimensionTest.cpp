/*
 * Checks a dimension from two sides: the kind passed to its constructor decides which date and
 * time flags it reports, and its tree, formula and distribution lists belong to it and reach the
 * disk on a save. Each test builds its own TModelDatabase, so neither sees items or files of the
 * other. The second test depends on its order: the lists are checked while empty, then items are
 * added and removed, and the save comes last because the folder checks read what it wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/formulas/DistributionList.h"
#include "model/formulas/FormulaList.h"
#include "model/trees/TreeList.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using K = TDimensionKind;

// The kind flags, by the kinds they hold.
TEST(Dimension, KindFlagsFollowTheKind) {
    test::TModelDatabase db("DimensionTest");
    // Holds just the four basic flags; the loop derives the combined ones by OR. For dkDay only
    // DateMain is set, so IsDate, IsDateTimeMain and IsDateTime must be true and IsDateTimeNumber
    // false.
    struct TCase {
        K Kind;
        bool DateMain, DateNumber, TimeMain, TimeNumber;
    };
    const TCase cases[] = {
        {K::dkDefault, false, false, false, false},       {K::dkDay, true, false, false, false},
        {K::dkOffsetYear, true, false, false, false},     {K::dkDayOfWeek, false, true, false, false},
        {K::dkHalfYearOfYear, false, true, false, false}, {K::dkSecond, false, false, true, false},
        {K::dkHalfDay, false, false, true, false},        {K::dkSecondOfMinute, false, false, false, true},
        {K::dkMinuteOfHour, false, false, false, true},
    };
    for (const TCase& c : cases) {
        TDimension dimension(db.Database.get(), c.Kind, 16);
        SCOPED_TRACE(static_cast<int>(c.Kind));
        EXPECT_EQ(dimension.IsDateMain(), c.DateMain);
        EXPECT_EQ(dimension.IsDateNumber(), c.DateNumber);
        EXPECT_EQ(dimension.IsDate(), c.DateMain || c.DateNumber);
        EXPECT_EQ(dimension.IsTimeMain(), c.TimeMain);
        EXPECT_EQ(dimension.IsTimeNumber(), c.TimeNumber);
        EXPECT_EQ(dimension.IsTime(), c.TimeMain || c.TimeNumber);
        EXPECT_EQ(dimension.IsDateTimeMain(), c.DateMain || c.TimeMain);
        EXPECT_EQ(dimension.IsDateTimeNumber(), c.DateNumber || c.TimeNumber);
        EXPECT_EQ(dimension.IsDateTime(), c.DateMain || c.DateNumber || c.TimeMain || c.TimeNumber);
    }
    TDimension user(db.Database.get(), K::dkDefault, 16);
    EXPECT_EQ(user.GroupName(), u"Custom");
    // Nothing was added to this dimension, and -1 is the answer for having no last item.
    EXPECT_EQ(user.LastItemNumber(), -1);
}

// Every dimension, the calendar ones and the process-wide default one too, owns its trees,
// formulas and distributions as lists of their own key words under it. Items come and go through
// them, and a save writes the (empty) list of each for every dimension.
TEST(Dimension, OwnsItsTreesFormulasAndDistributions) {
    test::TModelDatabase db("DimensionLists");
    TDimension& region = db.AddDimension(u"Region");
    CreateDefaultObjects();
    for (TDimension* dimension : {&region, db.Dimensions().DayDimension(), DefaultDimension()}) {
        SCOPED_TRACE(StrToUtf8(dimension->Name()));
        EXPECT_EQ(&dimension->Trees().Dimension(), dimension);
        EXPECT_EQ(&dimension->Formulas().Dimension(), dimension);
        EXPECT_EQ(&dimension->Distributions().Dimension(), dimension);
        // Compared with the dimension's own database rather than db.Database, so the check also
        // suits the process-wide default dimension.
        EXPECT_EQ(dimension->Trees().Database(), dimension->Database());
        EXPECT_EQ(dimension->Trees().Key(), u"Tree");
        EXPECT_EQ(dimension->Formulas().Key(), u"Formula");
        EXPECT_EQ(dimension->Distributions().Key(), u"Distribution");
        EXPECT_EQ(dimension->Trees().Count() + dimension->Formulas().Count() + dimension->Distributions().Count(), 0u);
    }

    for (const char16_t* name : {u"North", u"South"}) {
        // The name is set first because the move hands ownership to the list and leaves this
        // pointer null.
        auto item = std::make_unique<TItem>(&region);
        item->SetName(name);
        region.Items().InsertIdentifier(std::move(item));
    }
    EXPECT_EQ(region.Items().DeleteItems({region.Items().FindItem(u"North")}), 1);
    auto command = db.Command({});
    // An ASSERT, since directory_iterator below throws when a folder is missing. The streamed
    // output line is only evaluated when the save fails.
    ASSERT_TRUE(db.Database->SaveFile(*command)) << StrToUtf8(command->Output()[0]);
    for (const char* folder : {"Trees", "Formulas", "Distributions"}) {
        size_t listFiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(db.Dir / folder)) {
            EXPECT_TRUE(entry.path().filename().string().ends_with("_List.tdat")) << entry.path();
            ++listFiles;
        }
        // With the name check above, this means one list file per dimension and no other entry in
        // the folder.
        EXPECT_EQ(listFiles, db.Dimensions().Count()) << folder;
    }
    EXPECT_TRUE(std::filesystem::exists(db.Dir / "Items" / "1000.tdat"));
}

}  // namespace
}  // namespace molvex
