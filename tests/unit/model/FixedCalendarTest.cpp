/*
 * Checks the date and time dimensions that a fresh model database already holds: their numbers and
 * item counts, the texts of their items, the links from one to another, and stepping along them by
 * an offset. The fixture opens a database and finds items by kind and number; the larger tests
 * loop over a table of cases. The link test changes the offset month as it goes, so its steps
 * depend on their order. The German test swaps the host settings, which must happen before its
 * database is created, and puts them back.
 */
#include <gtest/gtest.h>

#include "api/commands/Database/DatabaseRuns.h"
#include "foundation/FormatSettings.h"
#include "model/dimensions/DateItem.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/TimeItem.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using K = TDimensionKind;

class FixedCalendarTest : public ::testing::Test {
protected:
    // The link cases count on offset years that begin in April here: 20240401 belongs to 2024,
    // 20240315 still to 2023.
    test::TModelDatabase Db{"FixedCalendarTest", 4};
    // Bound to Db, so it must stay declared after it; members are initialised in order of
    // declaration.
    TDimensionList& Dimensions = Db.Dimensions();

    // Throws for a number without an item, so a wrong case fails with that number instead of
    // reading through null.
    TItem& Item(K kind, int32_t number) {
        TItem* item = Dimensions.FixedDimension(kind)->Items().FindItem(number);
        if (!item) throw std::runtime_error("no item " + std::to_string(number));
        return *item;
    }
    int32_t Linked(K from, int32_t number, K to) {
        return ConvertItemNumber(Item(from, number), *Dimensions.FixedDimension(to));
    }
};

TEST_F(FixedCalendarTest, TheFixedDimensionsAndTheirItems) {
    struct TRow {
        K Kind;
        int32_t Number;
        const char16_t* Name;
        size_t Items;
        const char16_t* Group;
    };
    // The counts follow from a calendar of the 111 years 1990 to 2100: 111 * 12 = 1332 months and
    // 111 * 365 + 27 leap days = 40542 days, 2100 having no leap day. It begins on a Monday, so
    // the days touch 5792 weeks, the last one cut short.
    const TRow rows[] = {
        {K::dkDay, 100, u"Day", 40542, u"Date"},
        {K::dkWeek, 101, u"Week", 5792, u"Date"},
        {K::dkMonth, 102, u"Month", 1332, u"Date"},
        {K::dkOffsetYear, 106, u"OffsetYear", 111, u"Date"},
        {K::dkDayOfYear, 112, u"DayOfYear", 366, u"Date"},
        {K::dkHalfYearOfYear, 116, u"HalfYearOfYear", 2, u"Date"},
        {K::dkSecond, 200, u"Second", 86400, u"Time"},
        {K::dkHalfDay, 203, u"HalfDay", 2, u"Time"},
        {K::dkSecondOfHour, 211, u"SecondOfHour", 3600, u"Time"},
        {K::dkMinuteOfHour, 212, u"MinuteOfHour", 60, u"Time"},
    };
    // The table samples ten kinds; the count also catches a dimension that is added or lost
    // outside it.
    ASSERT_EQ(Dimensions.Count(), 21u);
    for (const TRow& row : rows) {
        const TDimension* dimension = Dimensions.FixedDimension(row.Kind);
        ASSERT_NE(dimension, nullptr);
        EXPECT_EQ(dimension->Number(), row.Number);
        EXPECT_EQ(dimension->Name(), row.Name);
        EXPECT_EQ(dimension->OriginalName(), row.Name);
        EXPECT_EQ(dimension->Items().Count(), row.Items) << StrToUtf8(row.Name);
        EXPECT_EQ(dimension->GroupName(), row.Group);
        EXPECT_TRUE(dimension->IsFixed());
        EXPECT_EQ(static_cast<TDimension*>(Dimensions.FindNameHashIdentifier(row.Name)), dimension);
    }
}

TEST_F(FixedCalendarTest, NamesCaptionsAndAttributes) {
    struct TCase {
        K Kind;
        int32_t Number;
        const char16_t* Name;
        const char16_t* Caption1;
        const char16_t* Caption2;
    };
    // Numbers are the digits of the date or time without leading zeros, while names are padded:
    // minute 905 is "09:05", second of hour 61 is "0061". Half days count from 0 but are named
    // from 1, so number 1 is "2", the afternoon.
    const TCase cases[] = {
        {K::dkDay, 20240229, u"2024-02-29", u"Thu", u"2/29/2024"},
        {K::dkWeek, 199001, u"1990-01", u"", u""},
        {K::dkMonth, 202412, u"2024-12", u"Dec", u""},
        {K::dkQuarter, 20242, u"2024-2", u"Apr - Jun", u""},
        {K::dkHalfYear, 20242, u"2024-2", u"Jul - Dec", u""},
        {K::dkYear, 2024, u"2024", u"", u""},
        {K::dkOffsetYear, 1990, u"1990-1991", u"", u""},
        {K::dkDayOfWeek, 7, u"7", u"Sun", u""},
        {K::dkDayOfMonth, 5, u"05", u"", u""},
        {K::dkDayOfYear, 42, u"042", u"", u""},
        {K::dkMonthOfYear, 1, u"01", u"Jan", u""},
        {K::dkQuarterOfYear, 4, u"4", u"Oct - Dec", u""},
        {K::dkSecond, 130509, u"13:05:09", u"", u""},
        {K::dkMinute, 905, u"09:05", u"", u""},
        {K::dkHour, 0, u"00", u"", u""},
        {K::dkHalfDay, 1, u"2", u"PM", u""},
        {K::dkSecondOfHour, 61, u"0061", u"", u""},
    };
    for (const TCase& c : cases) {
        const TItem& item = Item(c.Kind, c.Number);
        SCOPED_TRACE(StrToUtf8(c.Name));
        EXPECT_EQ(item.Name(), c.Name);
        EXPECT_EQ(item.Caption(0), c.Caption1);
        EXPECT_EQ(item.Caption(1), c.Caption2);
        EXPECT_TRUE(item.IsFixedName());
        // A lookup by name ignores blanks around it and must end at the same object as the lookup
        // by number.
        EXPECT_EQ(Dimensions.FixedDimension(c.Kind)->Items().FindItem(TString(u" ") + c.Name + u" "), &item);
    }
    EXPECT_EQ(Item(K::dkDay, 20240229).GetAttribute(u"LastDayOfMonth"), u"True");
    EXPECT_EQ(Item(K::dkDay, 20230228).GetAttribute(u"LastDayOfMonth"), u"True");
    EXPECT_EQ(Item(K::dkDay, 20240228).GetAttribute(u"LastDayOfMonth"), u"False");
    // Positions count from 0 whatever the first number is: 2024 - 1990 = 34, and day of week 1 is
    // at 0, while hour 5 is at 5 because hours begin with 0.
    EXPECT_EQ(Item(K::dkDay, 19900101).Position(), 0);
    EXPECT_EQ(Item(K::dkYear, 2024).Position(), 34);
    EXPECT_EQ(Item(K::dkDayOfWeek, 1).Position(), 0);
    EXPECT_EQ(Item(K::dkHour, 5).Position(), 5);
    EXPECT_TRUE(Item(K::dkDay, 20240229).IsDateTime());
    EXPECT_FALSE(Item(K::dkDayOfWeek, 1).IsDateTime());
    // The name index is in name order, so a sorted listing needs no sorting of its own.
    const TIdentifierArray sorted =
        Dimensions.HourDimension()->Items().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioDescending);
    EXPECT_EQ(sorted.front()->Name(), u"23");
    EXPECT_EQ(sorted.back()->Name(), u"00");
}

TEST_F(FixedCalendarTest, LinksBetweenTheCalendarDimensions) {
    struct TCase {
        K From;
        int32_t Number;
        K To;
        int32_t Expected;
    };
    // Weeks run from Monday and belong to the year of their Thursday, so Sunday 20210103 is in
    // week 53 of 2020 and 20241231 in week 1 of 2025. A link to a finer dimension gives its first
    // item: March 2024 leads to day of year 31 + 29 + 1 = 61. The expected -1 means no link, as
    // for 19900115, whose offset year 1989 lies before the calendar.
    const TCase cases[] = {
        {K::dkDay, 20210103, K::dkWeek, 202053},
        {K::dkDay, 19900101, K::dkWeek, 199001},
        {K::dkDay, 19900101, K::dkDayOfWeek, 1},
        {K::dkDay, 20241231, K::dkWeek, 202501},
        {K::dkDay, 20241231, K::dkDayOfYear, 366},
        {K::dkDay, 20240315, K::dkOffsetYear, 2023},
        {K::dkDay, 20240401, K::dkOffsetYear, 2024},
        {K::dkDay, 19900115, K::dkOffsetYear, -1},
        {K::dkOffsetYear, 2024, K::dkDay, 20240401},
        {K::dkOffsetYear, 2024, K::dkQuarter, 20242},
        {K::dkWeek, 202053, K::dkDay, 20201228},
        {K::dkMonth, 202403, K::dkDayOfYear, 61},
        {K::dkQuarter, 20243, K::dkMonth, 202407},
        {K::dkHalfYear, 20242, K::dkMonthOfYear, 7},
        {K::dkYear, 2024, K::dkWeek, 202401},
        {K::dkSecond, 130509, K::dkHalfDay, 1},
        {K::dkSecond, 130509, K::dkSecondOfHour, 309},
        {K::dkMinute, 1159, K::dkHalfDay, 0},
        {K::dkHalfDay, 1, K::dkHour, 12},
        {K::dkDay, 20240229, K::dkHour, -1},
        {K::dkHour, 3, K::dkDay, -1},
        {K::dkDayOfWeek, 3, K::dkDay, -1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Linked(c.From, c.Number, c.To), c.Expected)
            << static_cast<int>(c.From) << " " << c.Number << " -> " << static_cast<int>(c.To);
    TItem& day = Item(K::dkDay, 20240229);
    EXPECT_EQ(ConvertItem(day, *Dimensions.DayDimension()), &day);
    // The same failure that gives -1 as a number gives the shared error item here, not null.
    EXPECT_EQ(ConvertItem(day, *Dimensions.HourDimension()), ConversionErrorItem());
    // Link belongs to the date and time item classes, so the casts hold only for items of the
    // matching group.
    EXPECT_EQ(static_cast<TDateItem&>(day).Link(K::dkMonth), &Item(K::dkMonth, 202402));
    EXPECT_EQ(static_cast<TTimeItem&>(Item(K::dkSecond, 5)).Link(K::dkMinute), &Item(K::dkMinute, 0));

    // A new offset month links the offset years again; the other links stay.
    Db.Database->SetOffsetMonth(1);
    EXPECT_EQ(Linked(K::dkDay, 20240315, K::dkOffsetYear), 2024);
    EXPECT_EQ(Linked(K::dkOffsetYear, 2024, K::dkDay), 20240101);
    EXPECT_EQ(Linked(K::dkDay, 20240315, K::dkWeek), 202411);

    // The settings command moves the offset-year links with the month it stores.
    auto edit = Db.Command({u"Edit Database Settings", u"OFFSETMONTH=7"});
    RunEditDatabaseSettings(*Db.Database, *edit);
    ASSERT_EQ(Db.Database->OffsetMonth(), 7);
    // This is the check that tells July from the earlier months; 20240315 falls in 2023 for a
    // start in April as well as in July.
    EXPECT_EQ(Linked(K::dkOffsetYear, 2024, K::dkDay), 20240701);
    EXPECT_EQ(Linked(K::dkDay, 20240315, K::dkOffsetYear), 2023);
}

// A day offset that divides by 30 counts months, and one that divides by 365 counts years. 2190
// divides by both and the months win: 73 months after 20240131 is February 2030, cut to its last
// day, 20300228. Other offsets, such as 7, are plain days.
TEST_F(FixedCalendarTest, OffsetItems) {
    struct TCase {
        K Kind;
        int32_t Number;
        int32_t Offset;
        int32_t Expected;
    };
    // Dates stop at the first day, while times wrap around midnight: hour 23 plus 2 is 1. A day of
    // the week does not move at all.
    const TCase cases[] = {
        {K::dkDay, 20240131, 30, 20240229},  {K::dkDay, 20240131, 360, 20250131},
        {K::dkDay, 20240131, 7, 20240207},   {K::dkDay, 20240131, 2190, 20300228},
        {K::dkDay, 20240131, 365, 20250131}, {K::dkDay, 20240101, -1, 20231231},
        {K::dkDay, 19900101, -1, 19900101},  {K::dkDay, 20991231, 400, 21000101},
        {K::dkWeek, 202001, -1, 201952},     {K::dkWeek, 202052, 1, 202053},
        {K::dkMonth, 202401, -1, 202312},    {K::dkQuarter, 20241, 5, 20252},
        {K::dkHalfYear, 20242, 1, 20251},    {K::dkYear, 2024, -2, 2022},
        {K::dkOffsetYear, 2024, 1, 2025},    {K::dkHour, 23, 2, 1},
        {K::dkSecond, 5, -10, 235955},       {K::dkMinute, 2359, 1, 0},
        {K::dkDayOfWeek, 3, 2, 3},           {K::dkDay, 20240131, 0, 20240131},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(OffsetItem(Item(c.Kind, c.Number), c.Offset, 4)->Number(), c.Expected)
            << static_cast<int>(c.Kind) << " " << c.Number << " " << c.Offset;
}

// Every database holds the same calendar; its texts are shared until a database changes them.
TEST_F(FixedCalendarTest, DatabasesShareTheCalendarTextsUntilOneChangesThem) {
    test::TModelDatabase other("FixedCalendarOther");
    TItem& mine = Item(K::dkDay, 20240229);
    TItem& theirs = *other.Dimensions().DayDimension()->Items().FindItem(20240229);
    ASSERT_NE(&mine, &theirs);
    // Compares addresses, not contents, so it has to run before SetCaption gives one item texts of
    // its own.
    EXPECT_EQ(mine.Texts().Get(), theirs.Texts().Get());
    mine.SetCaption(0, u"Leap day");
    EXPECT_EQ(theirs.Caption(0), u"Thu");
    EXPECT_EQ(theirs.Database(), other.Database.get());
    EXPECT_EQ(mine.Database(), Db.Database.get());
}

TEST_F(FixedCalendarTest, DefaultObjects) {
    EXPECT_EQ(DefaultItem()->Name(), u"<Default>");
    EXPECT_EQ(DefaultItem()->Dimension(), DefaultDimension());
    EXPECT_EQ(DefaultDimension()->GroupName(), u"Default");
    EXPECT_EQ(DefaultDimension()->Items().FindItem(u"<default>"), DefaultItem());
    EXPECT_EQ(TopItem()->Name(), u"<Top>");
    EXPECT_EQ(TopItem()->Number(), 1);
    EXPECT_EQ(ConversionErrorItem()->Name(), u"ConversionError");
    EXPECT_EQ(ConversionErrorItem()->Caption(9), u"ConversionError");
}

// The names and captions follow the host's settings at the time a database is created.
TEST(FixedCalendar, HostSettingsGiveTheNames) {
    const TFormatSettings host = HostFormatSettings();
    TFormatSettings german = host;
    // The list begins with Sunday, unlike the day of week items, where Monday is 1 and Sunday 7.
    german.ShortDayNames = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};
    german.ShortMonthNames[2] = u"Mär";
    german.ShortDateFormat = u"dd.MM.yyyy";
    german.DateSeparator = u'.';
    german.TimeSeparator = u'.';
    SetHostFormatSettings(german);
    {
        test::TModelDatabase db("FixedCalendarGerman");
        const TDimensionList& dimensions = db.Dimensions();
        const TItem* day = dimensions.DayDimension()->Items().FindItem(20240301);
        EXPECT_EQ(day->Caption(0), u"Fr");
        EXPECT_EQ(day->Caption(1), u"01.03.2024");
        EXPECT_EQ(dimensions.MonthDimension()->Items().FindItem(202403)->Caption(0), u"Mär");
        EXPECT_NE(dimensions.SecondDimension()->Items().FindItem(u"13.05.09"), nullptr);
    }
    // Tests that run later in this process expect the host's own texts, such as "Thu". The block
    // above uses EXPECT because a failed ASSERT would return before this line.
    SetHostFormatSettings(host);
}

TEST(FixedDimensionGroup, ParsedExactly) {
    test::TModelDatabase db("FixedDimensionGroup");
    for (const char16_t* text : {u"ALL", u"A", u"DATE", u"D", u"TIME", u"T", u"DATETIME", u"DT", u"CUSTOM", u"C"}) {
        auto command = db.Command({});
        TDimensionGroupFilter filter;
        EXPECT_TRUE(ParseDimensionGroup(command->Output(), text, filter)) << StrToUtf8(text);
    }
    auto command = db.Command({});
    TDimensionGroupFilter filter;
    // Only the exact upper-case words pass, and the error repeats the text as it was given.
    EXPECT_FALSE(ParseDimensionGroup(command->Output(), u"dt", filter));
    EXPECT_EQ(command->Output().Lines(), (TStringList{u"Error: Invalid group.", u"Group=dt"}));
    EXPECT_TRUE(DimensionGroupAccepts(TDimensionGroupFilter::gfDateTime, TDimensionGroup::dgTime));
    EXPECT_FALSE(DimensionGroupAccepts(TDimensionGroupFilter::gfCustom, TDimensionGroup::dgDate));
}

}  // namespace
}  // namespace molvex
