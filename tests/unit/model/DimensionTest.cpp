#include <gtest/gtest.h>

#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using K = TDimensionKind;

// The kind flags, by the kinds they hold.
TEST(Dimension, KindFlagsFollowTheKind) {
    test::TModelDatabase db("DimensionTest");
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
    EXPECT_EQ(user.LastItemNumber(), -1);
}

}  // namespace
}  // namespace molvex
