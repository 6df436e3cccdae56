/*
 * Holds the process-wide default objects and does the arithmetic of the date and time dimensions.
 * Conversions go from ConvertItemNumber through ConvertItem to FixedLink, which asks the calendar
 * for a position in the target dimension. A failed conversion is the one shared
 * ConversionErrorItem, not nullptr, so callers recognise it by comparing pointers. OffsetItem
 * instead computes a new item number within the same dimension and falls back to the item it was
 * given. The defaults are built on first use and must not be freed while other threads still use
 * them.
 */
#include "model/dimensions/UtilFixedDimension.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilDate.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/FixedCalendar.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"

namespace molvex {

namespace {

// Default is a plain pointer to an item owned by the dimension's list and is valid only as long as
// Dimension. Top and ConversionError belong to no dimension and are owned here.
struct TDefaultObjects {
    std::unique_ptr<TDimension> Dimension;
    TItem* Default = nullptr;
    std::unique_ptr<TItem> Top;
    std::unique_ptr<TItem> ConversionError;
};

std::mutex gDefaultsLock;
std::unique_ptr<TDefaultObjects> gDefaultsOwner;
// Read without the lock once built: every conversion may ask for the error item.
std::atomic<TDefaultObjects*> gDefaults{nullptr};

// The dimension may be nullptr, as for the top and the error item, so code that receives such an
// item has to test Dimension() before using it.
std::unique_ptr<TItem> NewFixedItem(TDimension* dimension, const char16_t* name) {
    auto item = std::make_unique<TItem>(dimension);
    item->SetNumber(1);
    item->SetName(name);
    item->Options().Include(TIdentifierOption::ioFixedName);
    return item;
}

TDefaultObjects& Defaults() {
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished objects.
    if (TDefaultObjects* built = gDefaults.load(std::memory_order_acquire)) return *built;
    std::lock_guard guard(gDefaultsLock);
    // Tested again under the lock, because another thread may have built the objects while this
    // one waited.
    if (!gDefaultsOwner) {
        // Everything is built in a local owner first, so an exception on the way leaves the
        // globals empty and the next call starts afresh.
        auto objects = std::make_unique<TDefaultObjects>();
        objects->Dimension = std::make_unique<TDimension>(nullptr, TDimensionKind::dkDefault, 1);
        objects->Dimension->SetGroup(TDimensionGroup::dgDefault);
        objects->Default = &TItemList::Of(
            objects->Dimension->Items().AddIdentifier(NewFixedItem(objects->Dimension.get(), u"<Default>")));
        objects->Top = NewFixedItem(nullptr, u"<Top>");
        objects->ConversionError = NewFixedItem(nullptr, u"ConversionError");
        for (size_t i = 0; i < 10; ++i) objects->ConversionError->SetCaption(i, u"ConversionError");
        gDefaultsOwner = std::move(objects);
        gDefaults.store(gDefaultsOwner.get(), std::memory_order_release);
    }
    return *gDefaultsOwner;
}

// Splits a number of the form yyyymmdd: 20240315 gives 2024, 3 and 15.
double DayOfNumber(int32_t number) { return EncodeDate(number / 10000, number / 100 % 100, number % 100); }

void DecodeDay(double date, int& year, int& month, int& day) { DecodeDate(DateLimit(date), year, month, day); }

// Months far beyond the calendar's span all end at its limits.
int ClampMonths(int64_t months) { return static_cast<int>(std::clamp<int64_t>(months, -100000, 100000)); }

// The remainder takes the sign of the value in C++, so count is added before the second one: -5 in
// 60 gives -5, then 55. Count must be positive.
int64_t Wrapped(int64_t value, int64_t count) { return ((value % count) + count) % count; }

}  // namespace

void CreateDefaultObjects() { Defaults(); }

// Item pointers handed out earlier dangle after this call. A later call to Defaults builds a new
// set at other addresses.
void FreeDefaultObjects() {
    std::lock_guard guard(gDefaultsLock);
    gDefaults.store(nullptr, std::memory_order_release);
    gDefaultsOwner.reset();
}

TDimension* DefaultDimension() { return Defaults().Dimension.get(); }
TItem* DefaultItem() { return Defaults().Default; }
TItem* TopItem() { return Defaults().Top.get(); }
TItem* ConversionErrorItem() { return Defaults().ConversionError.get(); }

TItem* FixedLink(const TItem& item, TDimensionKind kind) {
    const TDimensionList* dimensions = item.Dimension() ? item.Dimension()->Dimensions() : nullptr;
    if (!dimensions) return ConversionErrorItem();
    const TModelDatabase* database = dimensions->Database();
    // The calendar knows positions, not items. An item list without a database counts its offset
    // years from month 1.
    const int32_t position = dimensions->Calendar().LinkPosition(item.Dimension()->Kind(), item.Position(), kind,
                                                                 database ? database->OffsetMonth() : 1);
    const TDimension* target = dimensions->FixedDimension(kind);
    // A negative position means no link, and one past the end means that the target dimension does
    // not hold that item.
    if (position < 0 || !target || static_cast<size_t>(position) >= target->Items().Count())
        return ConversionErrorItem();
    return &target->Items().Item(static_cast<size_t>(position));
}

// An item converts to itself in its own dimension, whatever the kind; this test comes first so
// that items that are no date or time pass too. Date and time kinds do not convert into each
// other.
TItem* ConvertItem(TItem& item, const TDimension& target) {
    const TDimension* own = item.Dimension();
    if (own == &target) return &item;
    if (!own || !item.IsDateTime()) return ConversionErrorItem();
    if ((own->IsDate() && target.IsTime()) || (own->IsTime() && target.IsDate())) return ConversionErrorItem();
    if (target.Kind() == TDimensionKind::dkDefault) return ConversionErrorItem();
    return FixedLink(item, target.Kind());
}

// The number -1 stands for a failed conversion.
int32_t ConvertItemNumber(TItem& item, const TDimension& target) {
    TItem* converted = ConvertItem(item, target);
    return converted == ConversionErrorItem() ? -1 : converted->Number();
}

// Takes the item's number apart, shifts it and puts the new number together in the same form.
// Kinds without a case, and results the dimension does not contain, give back the item unchanged.
TItem* OffsetItem(TItem& item, int32_t offset, int32_t offsetMonth) {
    using K = TDimensionKind;
    TDimension* dimension = item.Dimension();
    if (offset == 0 || !dimension) return &item;
    const int32_t number = item.Number();
    // Widened to 64 bits so that products such as shift * 12 cannot overflow before ClampMonths
    // limits them.
    const int64_t shift = offset;
    int32_t result = 0;
    int y = 0, m = 0, d = 0;
    switch (dimension->Kind()) {
        case K::dkDay: {
            double date = DayOfNumber(number);
            // Multiples of 360, 30 and 365 move by calendar months, other offsets by days: 60
            // takes 20240115 to 20240315, while 61 adds 61 days. The order matters for 2190, a
            // multiple of both 30 and 365, which moves by 73 months and not by 6 years.
            if (offset % 360 == 0)
                date = IncMonth(date, ClampMonths(shift / 360 * 12));
            else if (offset % 30 == 0)
                date = IncMonth(date, ClampMonths(shift / 30));
            else if (offset % 365 == 0)
                date = IncMonth(date, ClampMonths(shift / 365 * 12));
            else
                date += static_cast<double>(shift);
            DecodeDay(date, y, m, d);
            result = y * 10000 + m * 100 + d;
            break;
        }
        case K::dkWeek: {
            const double monday = DateFirstWeekStart(number / 100) + 7.0 * (number % 100 - 1);
            const double date = DateLimit(monday + 7.0 * static_cast<double>(shift));
            // The week of a day is the week of its Thursday.
            DecodeDay(StartOfWeek(date) + 3, y, m, d);
            const int isoYear = y;
            const int week = static_cast<int>((StartOfWeek(date) - DateFirstWeekStart(isoYear)) / 7) + 1;
            result = isoYear * 100 + week;
            break;
        }
        case K::dkMonth:
            DecodeDay(IncMonth(EncodeDate(number / 100, number % 100, 1), ClampMonths(shift)), y, m, d);
            result = y * 100 + m;
            break;
        case K::dkQuarter: {
            // A last digit outside 1 to 4 counts as quarter 1. For 20243 and an offset of 2, July
            // 2024 plus 6 months is January 2025, so the result is 20251.
            const int quarter = number % 10 >= 1 && number % 10 <= 4 ? number % 10 : 1;
            DecodeDay(IncMonth(EncodeDate(number / 10, quarter * 3 - 2, 1), ClampMonths(shift * 3)), y, m, d);
            result = y * 10 + (m - 1) / 3 + 1;
            break;
        }
        case K::dkHalfYear:
            DecodeDay(IncMonth(EncodeDate(number / 10, number % 10 == 2 ? 7 : 1, 1), ClampMonths(shift * 6)), y, m, d);
            result = y * 10 + (m <= 6 ? 1 : 2);
            break;
        case K::dkYear:
            DecodeDay(IncMonth(EncodeDate(number, 1, 1), ClampMonths(shift * 12)), y, m, d);
            result = y;
            break;
        case K::dkOffsetYear: {
            const int start = std::clamp(offsetMonth, 1, 12);
            DecodeDay(IncMonth(EncodeDate(number, start, 1), ClampMonths(shift * 12)), y, m, d);
            // Whole years lead back to the start month, so a month before it can only come from a
            // date that was cut off at the calendar's limits; that month still belongs to the year
            // before.
            result = m < start ? y - 1 : y;
            break;
        }
        case K::dkSecond: {
            // Times wrap within the day and carry nothing into a date: 235959 plus 1 is second
            // 86400, which becomes 0.
            const int64_t seconds =
                Wrapped(number / 10000 * 3600 + number / 100 % 100 * 60 + number % 100 + shift, 86400);
            result = static_cast<int32_t>(seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60);
            break;
        }
        case K::dkMinute: {
            // Minute 5 shifted by -10 gives -5, wrapped to 1435, which is written as 2355.
            const int64_t minutes = Wrapped(number / 100 * 60 + number % 100 + shift, 1440);
            result = static_cast<int32_t>(minutes / 60 * 100 + minutes % 60);
            break;
        }
        case K::dkHour:
            result = static_cast<int32_t>(Wrapped(number + shift, 24));
            break;
        default:
            return &item;
    }
    TItem* found = dimension->Items().FindItem(result);
    return found ? found : &item;
}

// To be called before an item is added: a count equal to the limit is already refused, so the
// count stays within int32_t.
bool CheckMaxItems(THttpCommandStrings& output, const TDimension& dimension) {
    constexpr int32_t kMaxItems = std::numeric_limits<int32_t>::max();
    if (dimension.Items().Count() < static_cast<size_t>(kMaxItems)) return true;
    output.Error(u"Too many items in dimension.");
    output.Value(u"Dimension", dimension.Name());
    output.Value(u"MaxItems", kMaxItems);
    return false;
}

// The comparison is exact, so the text has to arrive in capitals. On a refusal filter keeps its
// former value.
bool ParseDimensionGroup(THttpCommandStrings& output, TStringView text, TDimensionGroupFilter& filter) {
    using F = TDimensionGroupFilter;
    if (text == u"ALL" || text == u"A") {
        filter = F::gfAll;
    } else if (text == u"DATE" || text == u"D") {
        filter = F::gfDate;
    } else if (text == u"TIME" || text == u"T") {
        filter = F::gfTime;
    } else if (text == u"DATETIME" || text == u"DT") {
        filter = F::gfDateTime;
    } else if (text == u"CUSTOM" || text == u"C") {
        filter = F::gfCustom;
    } else {
        output.Error(u"Invalid group.");
        output.Value(u"Group", text);
        return false;
    }
    return true;
}

// Dimensions of the groups dgNone and dgDefault pass only with gfAll.
bool DimensionGroupAccepts(TDimensionGroupFilter filter, TDimensionGroup group) {
    using F = TDimensionGroupFilter;
    using G = TDimensionGroup;
    switch (filter) {
        case F::gfAll:
            return true;
        case F::gfDate:
            return group == G::dgDate;
        case F::gfTime:
            return group == G::dgTime;
        case F::gfDateTime:
            return group == G::dgDate || group == G::dgTime;
        case F::gfCustom:
            return group == G::dgCustom;
    }
    return false;
}

}  // namespace molvex
