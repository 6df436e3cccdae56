/*
 * Builds the items, texts, name indexes and links of the fixed date and time dimensions for one
 * set of host format settings, and makes each database's own dimensions from them. The constructor
 * fills the items first, then the names and the links, since a link is a position found by
 * searching the items. An item's place in its number-ordered list is the key that texts, names and
 * links share. After construction only the OffsetYear links are still added, one slot per offset
 * month on first demand, so everything else is read without a lock.
 */
#include "model/dimensions/FixedCalendar.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <unordered_map>

#include "command/IdentifierList.h"
#include "foundation/FormatSettings.h"
#include "foundation/UtilString.h"
#include "model/dimensions/DateItem.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/TimeItem.h"

namespace molvex {

namespace {

using K = TDimensionKind;
using namespace std::chrono;

// Chooses the class CreateDimensions makes: TDateItem, TTimeItem or plain TItem. The recurring
// kinds, such as DayOfWeek, are plain because they stand for no single day or time and have no
// links of their own.
enum class TItemClass { icDate, icTime, icPlain };

struct TFixedRow {
    int32_t Number;
    const char16_t* Name;
    K Kind;
    TItemClass Class;
};

// In the order of the numbers, which is the order of the kinds from dkDay on.
constexpr std::array<TFixedRow, 21> kRows{{
    {100, u"Day", K::dkDay, TItemClass::icDate},
    {101, u"Week", K::dkWeek, TItemClass::icDate},
    {102, u"Month", K::dkMonth, TItemClass::icDate},
    {103, u"Quarter", K::dkQuarter, TItemClass::icDate},
    {104, u"HalfYear", K::dkHalfYear, TItemClass::icDate},
    {105, u"Year", K::dkYear, TItemClass::icDate},
    {106, u"OffsetYear", K::dkOffsetYear, TItemClass::icDate},
    {110, u"DayOfWeek", K::dkDayOfWeek, TItemClass::icPlain},
    {111, u"DayOfMonth", K::dkDayOfMonth, TItemClass::icPlain},
    {112, u"DayOfYear", K::dkDayOfYear, TItemClass::icPlain},
    {113, u"WeekOfYear", K::dkWeekOfYear, TItemClass::icPlain},
    {114, u"MonthOfYear", K::dkMonthOfYear, TItemClass::icPlain},
    {115, u"QuarterOfYear", K::dkQuarterOfYear, TItemClass::icPlain},
    {116, u"HalfYearOfYear", K::dkHalfYearOfYear, TItemClass::icPlain},
    {200, u"Second", K::dkSecond, TItemClass::icTime},
    {201, u"Minute", K::dkMinute, TItemClass::icTime},
    {202, u"Hour", K::dkHour, TItemClass::icTime},
    {203, u"HalfDay", K::dkHalfDay, TItemClass::icTime},
    {210, u"SecondOfMinute", K::dkSecondOfMinute, TItemClass::icPlain},
    {211, u"SecondOfHour", K::dkSecondOfHour, TItemClass::icPlain},
    {212, u"MinuteOfHour", K::dkMinuteOfHour, TItemClass::icPlain},
}};

// Dates outside these years have no items, so a link that leads there becomes -1. The reserve for
// the days in BuildItems follows from this range.
constexpr int kFirstYear = 1990;
constexpr int kLastYear = 2100;
// Seven period kinds and seven recurring ones. The count holds as long as the kinds from dkDay to
// dkHalfYearOfYear follow each other without a gap, because DateSlot is a plain difference.
constexpr int kDateLinks = 14;  // dkDay .. dkHalfYearOfYear
constexpr int kTimeLinks = 7;   // dkSecond .. dkMinuteOfHour

// The kinds have to run from 1 without a gap, as one less is the index into FData. dkDefault has
// no row and must not get here.
size_t RowIndex(K kind) { return static_cast<size_t>(kind) - 1; }
int DateSlot(K kind) { return static_cast<int>(kind) - static_cast<int>(K::dkDay); }
int TimeSlot(K kind) { return static_cast<int>(kind) - static_cast<int>(K::dkSecond); }
bool IsDateKind(K kind) { return kind >= K::dkDay && kind <= K::dkHalfYearOfYear; }
bool IsTimeKind(K kind) { return kind >= K::dkSecond && kind <= K::dkMinuteOfHour; }

// The ISO 8601 week-numbering year and week of a day.
void IsoWeek(sys_days day, int& isoYear, int& week) {
    // A week belongs to the year its Thursday falls in, so the day is moved to that Thursday
    // first. Friday 1 January 2021 has isoDay 5 and moves to 31 December 2020; that is 365 days
    // after 1 January 2020, and 365 / 7 + 1 gives week 53 of 2020.
    const weekday wd{day};
    const int isoDay = static_cast<int>(wd.iso_encoding());  // 1 = Monday
    const sys_days thursday = day + days{4 - isoDay};
    isoYear = static_cast<int>(year_month_day{thursday}.year());
    const sys_days firstJanuary = sys_days{year{isoYear} / January / 1};
    week = static_cast<int>((thursday - firstJanuary).count() / 7) + 1;
}

// The inverse of IsoWeek. 4 January is in week 1 of its year, so going back to its Monday finds
// the start of that week. For 2020 it is a Saturday, five days back is 30 December 2019, and week
// 2 starts seven days later.
sys_days IsoWeekMonday(int isoYear, int week) {
    const sys_days fourth = sys_days{year{isoYear} / January / 4};
    const int isoDay = static_cast<int>(weekday{fourth}.iso_encoding());
    return fourth - days{isoDay - 1} + days{7 * (week - 1)};
}

// The short date format of the host, with d, dd, M, MM, yy and yyyy and "/" for the date
// separator; any other character stands for itself.
TString FormatShortDate(const TFormatSettings& settings, const year_month_day& date) {
    // Equal characters are taken as one run, whose length chooses the padding. With "." as the
    // date separator, "d/M/yyyy" turns 5 March 2024 into "5.3.2024" and "dd/MM/yy" into
    // "05.03.24".
    const TString& format = settings.ShortDateFormat;
    TString out;
    for (size_t i = 0; i < format.size();) {
        const char16_t c = format[i];
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        // Folded for the comparison only: D and m count as d and M, while a literal character is
        // written below in its own case.
        const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        if (lower == u'd') {
            out += IntToStrPadded(static_cast<unsigned>(date.day()), run >= 2 ? 2 : 1);
        } else if (lower == u'm') {
            out += IntToStrPadded(static_cast<unsigned>(date.month()), run >= 2 ? 2 : 1);
        } else if (lower == u'y') {
            const int y = static_cast<int>(date.year());
            // One or two letters give the last two digits, three or more give four digits.
            out += run <= 2 ? IntToStrPadded(y % 100, 2) : IntToStrPadded(y, 4);
        } else if (c == u'/') {
            out.append(run, settings.DateSeparator);
        } else {
            out.append(run, c);
        }
        i += run;
    }
    return out;
}

// Empty captions are dropped from the end only; one in the middle stays, since the captions after
// it are found by their index.
TIdentifierTextsRef NewTexts(TString name, std::vector<TString> captions = {}, TAttributeArray attributes = {}) {
    auto* texts = new TIdentifierTexts();
    texts->Name = std::move(name);
    while (!captions.empty() && captions.back().empty()) captions.pop_back();
    texts->Captions = std::move(captions);
    texts->Attributes = std::move(attributes);
    return TIdentifierTextsRef(texts);
}

// Finds positions by name for all databases at once. It is filled by BuildNames and handed out
// afterwards as shared data, so it must not change once a dimension uses it.
class TFixedNameIndex : public TSharedNameIndex {
public:
    int32_t FindPosition(TStringView name) const override {
        // The keys were stored through StrUpperTrim, so the name looked for has to go through it
        // as well; case and outer blanks then make no difference.
        auto it = FPositions.find(StrUpperTrim(name));
        return it == FPositions.end() ? -1 : it->second;
    }
    const std::vector<int32_t>& SortedPositions() const override { return FSorted; }

    std::unordered_map<TString, int32_t> FPositions;
    std::vector<int32_t> FSorted;
};

struct TFixedItemData {
    int32_t Number;
    TIdentifierTextsRef Texts;
};

// The index into Items is the position used everywhere: by the names, by both link tables and by
// the items of each database. Reordering Items after the names or links are built would break them
// all.
struct TFixedDimensionData {
    std::vector<TFixedItemData> Items;
    std::shared_ptr<TFixedNameIndex> Names;
    // Links of the calendar items by target kind; the OffsetYear links are kept per offset month.
    std::vector<std::array<int32_t, kDateLinks>> DateLinks;
    // Stays empty for kinds that have no time links; LinkPosition then finds the index out of
    // range and answers -1.
    std::vector<std::array<int32_t, kTimeLinks>> TimeLinks;

    // A binary search, so Items must be in rising order of Number. An absent number gives -1,
    // which is how links out of the calendar's range come about.
    int32_t Position(int32_t number) const {
        auto it = std::lower_bound(Items.begin(), Items.end(), number,
                                   [](const TFixedItemData& item, int32_t n) { return item.Number < n; });
        return it != Items.end() && it->Number == number ? static_cast<int32_t>(it - Items.begin()) : -1;
    }
};

// The links that depend on the offset month: the OffsetYear link of every date item, and every
// link of the OffsetYear items (their reference day is the first day of the offset month).
struct TOffsetLinks {
    // One column for each kind from dkDay to dkOffsetYear, indexed by DateSlot. The last one stays
    // empty, as the links of the OffsetYear items are whole rows in OffsetYearItems.
    std::array<std::vector<int32_t>, 7> OffsetYearColumn;
    std::vector<std::array<int32_t, kDateLinks>> OffsetYearItems;
};

// The items of one calendar dimension in one allocation: a database makes 140,615 of them.
template <typename T>
class TItemBlock : public TIdentifierBlock {
public:
    // Constructs the items in place in raw storage, in the order of data.Items, so each item's
    // position is also its index into the link tables. The pointers put into made point into this
    // block and hold only as long as it lives.
    TItemBlock(TDimension* dimension, const TFixedDimensionData& data, TIdentifierArray& made)
        : FStorage(std::allocator<T>().allocate(data.Items.size())), FCapacity(data.Items.size()) {
        made.reserve(data.Items.size());
        for (size_t i = 0; i < data.Items.size(); ++i) {
            T* item = new (FStorage + i) T(dimension);
            // Counted after each construction, so FCount tells how many objects the destructor has
            // to destroy.
            ++FCount;
            item->SetNumber(data.Items[i].Number);
            item->ShareTexts(data.Items[i].Texts);
            item->Options().Include(TIdentifierOption::ioFixedName);
            item->SetPosition(static_cast<int32_t>(i));
            made.push_back(item);
        }
    }
    // The storage was allocated raw, so the items are destroyed by hand, last one first, before it
    // is given back with the count it was allocated with.
    ~TItemBlock() override {
        for (size_t i = FCount; i-- > 0;) FStorage[i].~T();
        std::allocator<T>().deallocate(FStorage, FCapacity);
    }
    TItemBlock(const TItemBlock&) = delete;
    TItemBlock& operator=(const TItemBlock&) = delete;

private:
    T* FStorage;
    size_t FCapacity;
    size_t FCount = 0;
};

template <typename T>
std::unique_ptr<TIdentifierBlock> MakeItems(TDimension* dimension, const TFixedDimensionData& data,
                                            TIdentifierArray& made) {
    return std::make_unique<TItemBlock<T>>(dimension, data, made);
}

class TCalendar : public TFixedCalendar {
public:
    explicit TCalendar(const TFormatSettings& settings);

    std::vector<std::unique_ptr<TDimension>> CreateDimensions(TModelDatabase* database) const override;
    void PrepareOffsetMonth(int32_t offsetMonth) const override;
    int32_t LinkPosition(K from, int32_t position, K to, int32_t offsetMonth) const override;
    const TIdentifierTexts* BuiltInTexts(K kind, int32_t position) const override {
        // dkDefault has to be turned away before Data is called, because RowIndex has no place for
        // it.
        if (kind == K::dkDefault || position < 0) return nullptr;
        const TFixedDimensionData& data = Data(kind);
        return static_cast<size_t>(position) < data.Items.size() ? data.Items[static_cast<size_t>(position)].Texts.Get()
                                                                 : nullptr;
    }

    const TFormatSettings& Settings() const { return FSettings; }

private:
    const TFixedDimensionData& Data(K kind) const { return FData[RowIndex(kind)]; }
    TFixedDimensionData& Data(K kind) { return FData[RowIndex(kind)]; }
    // Appends without sorting, so the callers must add the numbers of a kind in rising order for
    // Position to work.
    void Add(K kind, int32_t number, TIdentifierTextsRef texts) {
        Data(kind).Items.push_back({number, std::move(texts)});
    }
    void BuildItems();
    void BuildNames();
    void BuildLinks();
    // The reference day of a date item (the OffsetYear items take the offset month).
    sys_days ReferenceDay(K kind, int32_t number, int offsetMonth) const;
    std::array<int32_t, kDateLinks> DateLinksOf(sys_days day, int offsetMonth) const;
    int32_t OffsetYearPosition(sys_days day, int offsetMonth) const;
    const TOffsetLinks& Offset(int32_t offsetMonth) const;

    // A copy, so a later change of the host settings leaves this calendar as it was built and
    // Current can still compare against it.
    TFormatSettings FSettings;
    std::array<TFixedDimensionData, 21> FData;
    // One flag and one slot for each offset month. They are mutable because the links are built on
    // demand from const methods, under the flag.
    mutable std::array<std::once_flag, 12> FOffsetOnce;
    mutable std::array<std::unique_ptr<TOffsetLinks>, 12> FOffset;
};

// The order matters: the names are taken from the finished items, and each link is looked up in
// the items of another dimension, which must be complete by then.
TCalendar::TCalendar(const TFormatSettings& settings) : FSettings(settings) {
    BuildItems();
    BuildNames();
    BuildLinks();
}

void TCalendar::BuildItems() {
    const auto& dayNames = FSettings.ShortDayNames;  // Sunday first
    const auto& monthNames = FSettings.ShortMonthNames;
    // Months count from 1 and the names from 0: range(4, 6) joins monthNames[3] and monthNames[5],
    // "Apr - Jun" with English names.
    auto range = [&](int first, int last) { return monthNames[first - 1] + u" - " + monthNames[last - 1]; };
    const TString quarterCaptions[4] = {range(1, 3), range(4, 6), range(7, 9), range(10, 12)};
    const TString halfCaptions[2] = {range(1, 6), range(7, 12)};

    // 111 years of 365 days and the 27 leap days from 1992 to 2096; 2100 is not a leap year.
    Data(K::dkDay).Items.reserve(40542);
    for (sys_days day = sys_days{year{kFirstYear} / January / 1}; day <= sys_days{year{kLastYear} / December / 31};
         day += days{1}) {
        const year_month_day ymd{day};
        const int y = static_cast<int>(ymd.year());
        const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
        const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
        // Compares with the last day of that very month, so 29 February 2000 and 28 February 2100
        // both count as last.
        const bool last = year_month_day_last{ymd.year(), month_day_last{ymd.month()}}.day() == ymd.day();
        // The number reads as year, month and day: 5 March 2024 is 20240305 and is named
        // "2024-03-05". The name does not depend on the host's settings, the two captions do.
        Add(K::dkDay, y * 10000 + m * 100 + d,
            NewTexts(IntToStrPadded(y, 4) + u"-" + IntToStrPadded(m, 2) + u"-" + IntToStrPadded(d, 2),
                     {dayNames[weekday{day}.c_encoding()], FormatShortDate(FSettings, ymd)},
                     {{u"LastDayOfMonth", last ? u"True" : u"False"}}));
    }
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        int lastYear = 0, weeks = 0;
        // 28 December is in the last ISO week of its year, so its week number is the number of
        // weeks: 53 for 2020, 52 for 2021.
        IsoWeek(sys_days{year{y} / December / 28}, lastYear, weeks);
        for (int w = 1; w <= weeks; ++w)
            Add(K::dkWeek, y * 100 + w, NewTexts(IntToStrPadded(y, 4) + u"-" + IntToStrPadded(w, 2)));
    }
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        for (int m = 1; m <= 12; ++m)
            Add(K::dkMonth, y * 100 + m,
                NewTexts(IntToStrPadded(y, 4) + u"-" + IntToStrPadded(m, 2), {monthNames[m - 1]}));
    }
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        for (int q = 1; q <= 4; ++q)
            Add(K::dkQuarter, y * 10 + q,
                NewTexts(IntToStrPadded(y, 4) + u"-" + IntToStr(q), {quarterCaptions[q - 1]}));
    }
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        for (int h = 1; h <= 2; ++h)
            Add(K::dkHalfYear, y * 10 + h, NewTexts(IntToStrPadded(y, 4) + u"-" + IntToStr(h), {halfCaptions[h - 1]}));
    }
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        Add(K::dkYear, y, NewTexts(IntToStr(y)));
        // The number is the year in which the offset year starts: 2020 is named "2020-2021",
        // whatever the offset month.
        Add(K::dkOffsetYear, y, NewTexts(IntToStr(y) + u"-" + IntToStr(y + 1)));
    }
    // The numbers follow ISO, 1 for Monday to 7 for Sunday, while dayNames starts with Sunday: 7 %
    // 7 is 0 and picks it.
    for (int d = 1; d <= 7; ++d) Add(K::dkDayOfWeek, d, NewTexts(IntToStr(d), {dayNames[d % 7]}));
    for (int d = 1; d <= 31; ++d) Add(K::dkDayOfMonth, d, NewTexts(IntToStrPadded(d, 2)));
    // The recurring kinds hold the largest value of any year. In a year of 365 days no day links
    // to 366, and in one of 52 weeks none links to week 53.
    for (int d = 1; d <= 366; ++d) Add(K::dkDayOfYear, d, NewTexts(IntToStrPadded(d, 3)));
    for (int w = 1; w <= 53; ++w) Add(K::dkWeekOfYear, w, NewTexts(IntToStrPadded(w, 2)));
    for (int m = 1; m <= 12; ++m) Add(K::dkMonthOfYear, m, NewTexts(IntToStrPadded(m, 2), {monthNames[m - 1]}));
    for (int q = 1; q <= 4; ++q) Add(K::dkQuarterOfYear, q, NewTexts(IntToStr(q), {quarterCaptions[q - 1]}));
    for (int h = 1; h <= 2; ++h) Add(K::dkHalfYearOfYear, h, NewTexts(IntToStr(h), {halfCaptions[h - 1]}));

    // The separator goes into the names of seconds and minutes, not just into captions, so the
    // names themselves differ between host settings.
    const TString separator(1, FSettings.TimeSeparator);
    Data(K::dkSecond).Items.reserve(86400);
    // The number reads as hours, minutes and seconds: 13:05:09 is 130509. Midnight is 0, so 0 is a
    // valid number here.
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m)
            for (int s = 0; s < 60; ++s)
                Add(K::dkSecond, h * 10000 + m * 100 + s,
                    NewTexts(IntToStrPadded(h, 2) + separator + IntToStrPadded(m, 2) + separator +
                             IntToStrPadded(s, 2)));
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m)
            Add(K::dkMinute, h * 100 + m, NewTexts(IntToStrPadded(h, 2) + separator + IntToStrPadded(m, 2)));
    for (int h = 0; h < 24; ++h) Add(K::dkHour, h, NewTexts(IntToStrPadded(h, 2)));
    // Number and name differ here: number 0 is named "1" and number 1 is named "2".
    Add(K::dkHalfDay, 0, NewTexts(u"1", {u"AM"}));
    Add(K::dkHalfDay, 1, NewTexts(u"2", {u"PM"}));
    for (int s = 0; s < 60; ++s) Add(K::dkSecondOfMinute, s, NewTexts(IntToStrPadded(s, 2)));
    for (int s = 0; s < 3600; ++s) Add(K::dkSecondOfHour, s, NewTexts(IntToStrPadded(s, 4)));
    for (int m = 0; m < 60; ++m) Add(K::dkMinuteOfHour, m, NewTexts(IntToStrPadded(m, 2)));
}

void TCalendar::BuildNames() {
    for (TFixedDimensionData& data : FData) {
        auto names = std::make_shared<TFixedNameIndex>();
        const size_t count = data.Items.size();
        names->FPositions.reserve(count);
        // If two names were equal after StrUpperTrim, emplace would keep the first position.
        for (size_t i = 0; i < count; ++i)
            names->FPositions.emplace(StrUpperTrim(data.Items[i].Texts->Name), static_cast<int32_t>(i));
        names->FSorted.resize(count);
        // Starts out in number order, as Items is sorted by number; the sort below moves
        // positions, never the items.
        for (size_t i = 0; i < count; ++i) names->FSorted[i] = static_cast<int32_t>(i);
        auto byName = [&](int32_t a, int32_t b) {
            return StrCompareKey(data.Items[static_cast<size_t>(a)].Texts->Name,
                                 data.Items[static_cast<size_t>(b)].Texts->Name) < 0;
        };
        // Most calendars are named in number order already: checking costs far fewer collations
        // than sorting.
        if (!std::is_sorted(names->FSorted.begin(), names->FSorted.end(), byName))
            std::sort(names->FSorted.begin(), names->FSorted.end(), byName);
        data.Names = std::move(names);
    }
}

// Takes the number apart the way BuildItems put it together and returns the first day of the
// period, from which all links of the item are worked out.
sys_days TCalendar::ReferenceDay(K kind, int32_t number, int offsetMonth) const {
    switch (kind) {
        case K::dkDay:
            return sys_days{year{number / 10000} / month{static_cast<unsigned>(number / 100 % 100)} /
                            day{static_cast<unsigned>(number % 100)}};
        case K::dkWeek:
            // A week across New Year takes the year and month of its Monday: 202001 starts on 30
            // December 2019 and so links to month 201912 and year 2019.
            return IsoWeekMonday(number / 100, number % 100);
        case K::dkMonth:
            return sys_days{year{number / 100} / month{static_cast<unsigned>(number % 100)} / 1};
        case K::dkQuarter: {
            // The first month of the quarter is q * 3 - 2: 1, 4, 7 and 10.
            const int q = number % 10;
            return sys_days{year{number / 10} / month{static_cast<unsigned>(q >= 1 && q <= 4 ? q * 3 - 2 : 1)} / 1};
        }
        case K::dkHalfYear:
            return sys_days{year{number / 10} / month{number % 10 == 2 ? 7u : 1u} / 1};
        case K::dkYear:
            return sys_days{year{number} / January / 1};
        case K::dkOffsetYear:
            // The offset month must be 1 to 12 here, as month 0 makes no valid date; BuildLinks,
            // which passes 0, leaves this kind out.
            return sys_days{year{number} / month{static_cast<unsigned>(offsetMonth)} / 1};
        default:
            return sys_days{};
    }
}

// Months before the offset month still belong to the offset year begun the year before. With
// offset month 4, 15 March 2020 gives 2019 and 1 April 2020 gives 2020. March 1990 gives 1989,
// which has no item, hence -1.
int32_t TCalendar::OffsetYearPosition(sys_days day, int offsetMonth) const {
    const year_month_day ymd{day};
    const int y = static_cast<int>(ymd.year());
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    return Data(K::dkOffsetYear).Position(m < offsetMonth ? y - 1 : y);
}

// Works out the number of each target item from the day and looks up its position. Finer kinds are
// filled too: month 202403 has 1 March 2024 as its day and links to day 20240301.
std::array<int32_t, kDateLinks> TCalendar::DateLinksOf(sys_days day, int offsetMonth) const {
    const year_month_day ymd{day};
    const int y = static_cast<int>(ymd.year());
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const int quarter = (m - 1) / 3 + 1;
    const int half = m <= 6 ? 1 : 2;
    int isoYear = 0, week = 0;
    // The week link needs the ISO year, not the calendar year: 1 January 2021 belongs to 202053,
    // while 2021 has no week 53.
    IsoWeek(day, isoYear, week);
    const int dayOfYear = static_cast<int>((day - sys_days{year{y} / January / 1}).count()) + 1;
    std::array<int32_t, kDateLinks> links{};
    auto set = [&](K kind, int32_t number) {
        links[static_cast<size_t>(DateSlot(kind))] = Data(kind).Position(number);
    };
    set(K::dkDay, y * 10000 + m * 100 + d);
    set(K::dkWeek, isoYear * 100 + week);
    set(K::dkMonth, y * 100 + m);
    set(K::dkQuarter, y * 10 + quarter);
    set(K::dkHalfYear, y * 10 + half);
    set(K::dkYear, y);
    // Offset month 0 means not known yet and leaves -1. LinkPosition does not read that entry; it
    // takes this link from the OffsetYear tables.
    links[static_cast<size_t>(DateSlot(K::dkOffsetYear))] = offsetMonth > 0 ? OffsetYearPosition(day, offsetMonth) : -1;
    set(K::dkDayOfWeek, static_cast<int32_t>(weekday{day}.iso_encoding()));
    set(K::dkDayOfMonth, d);
    set(K::dkDayOfYear, dayOfYear);
    set(K::dkWeekOfYear, week);
    set(K::dkMonthOfYear, m);
    set(K::dkQuarterOfYear, quarter);
    set(K::dkHalfYearOfYear, half);
    return links;
}

void TCalendar::BuildLinks() {
    // dkOffsetYear is left out because its links depend on the offset month; Offset builds them.
    for (K kind : {K::dkDay, K::dkWeek, K::dkMonth, K::dkQuarter, K::dkHalfYear, K::dkYear}) {
        TFixedDimensionData& data = Data(kind);
        data.DateLinks.resize(data.Items.size());
        for (size_t i = 0; i < data.Items.size(); ++i)
            data.DateLinks[i] = DateLinksOf(ReferenceDay(kind, data.Items[i].Number, 0), 0);
    }
    for (K kind : {K::dkSecond, K::dkMinute, K::dkHour, K::dkHalfDay}) {
        TFixedDimensionData& data = Data(kind);
        data.TimeLinks.resize(data.Items.size());
        for (size_t i = 0; i < data.Items.size(); ++i) {
            const int32_t n = data.Items[i].Number;
            // Parts the number does not hold stay 0, so an item stands for its first second:
            // minute 1305 links to second 130500 and to second 300 of the hour.
            int h = 0, m = 0, s = 0;
            if (kind == K::dkSecond) {
                h = n / 10000, m = n / 100 % 100, s = n % 100;
            } else if (kind == K::dkMinute) {
                h = n / 100, m = n % 100;
            } else if (kind == K::dkHour) {
                h = n;
            } else {
                // The second half day starts at hour 12, which the test h > 11 below leads back to
                // number 1.
                h = n == 1 ? 12 : 0;
            }
            auto& links = data.TimeLinks[i];
            auto set = [&](K target, int32_t number) {
                links[static_cast<size_t>(TimeSlot(target))] = Data(target).Position(number);
            };
            set(K::dkSecond, h * 10000 + m * 100 + s);
            set(K::dkMinute, h * 100 + m);
            set(K::dkHour, h);
            set(K::dkHalfDay, h > 11 ? 1 : 0);
            set(K::dkSecondOfMinute, s);
            set(K::dkSecondOfHour, m * 60 + s);
            set(K::dkMinuteOfHour, m);
        }
    }
}

const TOffsetLinks& TCalendar::Offset(int32_t offsetMonth) const {
    // Months out of range are clamped: 0 uses the links of month 1, 13 those of month 12.
    const size_t slot = static_cast<size_t>(std::clamp(offsetMonth, 1, 12) - 1);
    // Threads asking for the same month wait until the first has built it. Should the building
    // throw, the flag stays unset and the next call tries again.
    std::call_once(FOffsetOnce[slot], [&] {
        const int month = static_cast<int>(slot) + 1;
        auto links = std::make_unique<TOffsetLinks>();
        for (K kind : {K::dkDay, K::dkWeek, K::dkMonth, K::dkQuarter, K::dkHalfYear, K::dkYear}) {
            const TFixedDimensionData& data = Data(kind);
            std::vector<int32_t>& column = links->OffsetYearColumn[static_cast<size_t>(DateSlot(kind))];
            column.resize(data.Items.size());
            for (size_t i = 0; i < data.Items.size(); ++i)
                column[i] = OffsetYearPosition(ReferenceDay(kind, data.Items[i].Number, 0), month);
        }
        const TFixedDimensionData& offsetYears = Data(K::dkOffsetYear);
        links->OffsetYearItems.resize(offsetYears.Items.size());
        for (size_t i = 0; i < offsetYears.Items.size(); ++i)
            links->OffsetYearItems[i] =
                DateLinksOf(ReferenceDay(K::dkOffsetYear, offsetYears.Items[i].Number, month), month);
        FOffset[slot] = std::move(links);
    });
    // The slot is not replaced once filled, so the reference holds as long as the calendar.
    return *FOffset[slot];
}

void TCalendar::PrepareOffsetMonth(int32_t offsetMonth) const { Offset(offsetMonth); }

// Reads the link from a table built beforehand: position 31 of dkDay is 1 February 1990, and its
// link to dkMonth is position 1, number 199002.
int32_t TCalendar::LinkPosition(K from, int32_t position, K to, int32_t offsetMonth) const {
    if (position < 0) return -1;
    const size_t index = static_cast<size_t>(position);
    if (from >= K::dkDay && from <= K::dkOffsetYear) {
        if (!IsDateKind(to)) return -1;
        // Tested before the target, so that a link from OffsetYear to itself is read from its own
        // rows and not from the empty column.
        if (from == K::dkOffsetYear) {
            const TOffsetLinks& offset = Offset(offsetMonth);
            return index < offset.OffsetYearItems.size() ? offset.OffsetYearItems[index][DateSlot(to)] : -1;
        }
        if (to == K::dkOffsetYear) {
            const std::vector<int32_t>& column = Offset(offsetMonth).OffsetYearColumn[DateSlot(from)];
            return index < column.size() ? column[index] : -1;
        }
        const TFixedDimensionData& data = Data(from);
        return index < data.DateLinks.size() ? data.DateLinks[index][DateSlot(to)] : -1;
    }
    if (from >= K::dkSecond && from <= K::dkHalfDay) {
        if (!IsTimeKind(to)) return -1;
        const TFixedDimensionData& data = Data(from);
        return index < data.TimeLinks.size() ? data.TimeLinks[index][TimeSlot(to)] : -1;
    }
    return -1;
}

std::vector<std::unique_ptr<TDimension>> TCalendar::CreateDimensions(TModelDatabase* database) const {
    std::vector<std::unique_ptr<TDimension>> dimensions;
    dimensions.reserve(kRows.size());
    for (const TFixedRow& row : kRows) {
        // The items' names are found through the shared index, so their own hash stays empty.
        auto dimension = std::make_unique<TDimension>(database, row.Kind, 1);
        dimension->SetNumber(row.Number);
        dimension->SetName(row.Name);
        dimension->SetOriginalName(row.Name);
        dimension->SetGroup(IsDateKind(row.Kind) ? TDimensionGroup::dgDate : TDimensionGroup::dgTime);
        const TFixedDimensionData& data = Data(row.Kind);
        TItemList& items = dimension->Items();
        std::unique_ptr<TIdentifierBlock> block;
        // The plain pointers to the items in the block, which stays their owner; both go to the
        // list together.
        TIdentifierArray made;
        if (row.Class == TItemClass::icDate)
            block = MakeItems<TDateItem>(dimension.get(), data, made);
        else if (row.Class == TItemClass::icTime)
            block = MakeItems<TTimeItem>(dimension.get(), data, made);
        else
            block = MakeItems<TItem>(dimension.get(), data, made);
        items.AppendBlock(std::move(block), made);
        items.UseSharedNames(data.Names);
        dimensions.push_back(std::move(dimension));
    }
    return dimensions;
}

// Compares exactly the settings the building reads. One more setting used there has to be added
// here, or Current would return a calendar with texts of other settings.
bool SameSettings(const TFormatSettings& a, const TFormatSettings& b) {
    return a.ShortDayNames == b.ShortDayNames && a.ShortMonthNames == b.ShortMonthNames &&
           a.ShortDateFormat == b.ShortDateFormat && a.DateSeparator == b.DateSeparator &&
           a.TimeSeparator == b.TimeSeparator;
}

}  // namespace

std::shared_ptr<const TFixedCalendar> TFixedCalendar::Current() {
    // The host settings change only at start-up and in tests; every calendar built is kept, so a
    // change back does not build one again.
    static std::mutex lock;
    static std::vector<std::shared_ptr<const TCalendar>> built;
    // Held during the building as well, so a second caller waits and then finds the calendar
    // instead of building it again.
    std::lock_guard guard(lock);
    const TFormatSettings& settings = HostFormatSettings();
    for (const auto& calendar : built)
        if (SameSettings(calendar->Settings(), settings)) return calendar;
    built.push_back(std::make_shared<TCalendar>(settings));
    return built.back();
}

}  // namespace molvex
