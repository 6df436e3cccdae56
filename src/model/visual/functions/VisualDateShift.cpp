/*
 * Turns script texts into day numbers and back, reduces inputs to strict text or whole numbers,
 * and holds the program that the date shifts share. Compile lays out two calls: the read step
 * parses input 1 into its FDate and answers with a Boolean, and the item's own Call then passes
 * that date and the count from input 2 to Shift. Call therefore relies on the read step having run
 * just before it for the same record. A false from either call ends the run, while a text that is
 * no date only leads to an empty result.
 */
#include "model/visual/functions/VisualDateShift.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

namespace {

// Both bounds are computed once, at the first call. A NaN fails both comparisons and so counts as
// outside.
bool InCalendar(double date) {
    static const double first = EncodeDate(1, 1, 1);
    static const double last = EncodeDate(9999, 12, 31);
    return date >= first && date <= last;
}

TString PaddedNumber(int value, size_t width) { return IntToStrPadded(value, width); }

}  // namespace

// Characters other than digits are skipped wherever they stand, so "2024-03-05" and "20240305"
// both give 2024, 3, 5. The order is fixed: "05.03.2024" reads as year 503, month 20, day 24 and
// is Invalid, while "5.3.2024" has six digits and is NoDate.
TVisualDateRead VisualTextToDate(TStringView text, double& date) {
    int digits = 0;
    int parts[3] = {0, 0, 0};
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') continue;
        // Stopping at the ninth digit also keeps the day part from growing without limit on a long
        // run of digits.
        if (++digits > 8) return TVisualDateRead::NoDate;
        const int part = digits <= 4 ? 0 : digits <= 6 ? 1 : 2;
        parts[part] = parts[part] * 10 + (c - u'0');
    }
    if (digits != 8) return TVisualDateRead::NoDate;
    return TryEncodeDate(parts[0], parts[1], parts[2], date) ? TVisualDateRead::Date : TVisualDateRead::Invalid;
}

TString VisualDateToText(double date) {
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return PaddedNumber(year, 4) + u'-' + PaddedNumber(month, 2) + u'-' + PaddedNumber(day, 2);
}

// Friday 2021-01-01 has its Thursday on 2020-12-31, so the year is 2020; the Monday of that week
// lies 364 days after the start of week 1, 364 / 7 + 1 is 53, and the text is "2020-53".
TString VisualWeekToText(double date) {
    // The ISO week belongs to the year that holds its Thursday.
    const double thursday = DateOf(date) - (DayOfWeekIso(date) - 1) + 3;
    int year = 0, month = 0, day = 0;
    DecodeDate(thursday, year, month, day);
    // Going back 3 days from the Thursday gives the Monday, so the difference is a whole number of
    // weeks.
    const auto week = static_cast<int>((thursday - 3 - DateFirstWeekStart(year)) / 7) + 1;
    return PaddedNumber(year, 4) + u'-' + PaddedNumber(week, 2);
}

// On Null the text is left as it was, so callers must look at the result before they use it.
bool VisualVarToStrictText(const TVisualVar& value, TString& text) {
    switch (value.Kind) {
        case TVisualVarKind::Null:
            return false;
        case TVisualVarKind::Integer:
            text = IntToStr(value.Integer);
            return true;
        default:
            VisualVarToText(value, text);
            return true;
    }
}

int32_t VisualVarToWhole(const TVisualVar& value) {
    const double number = VisualVarToDouble(value);
    // NaN would fail both range checks below and reach the cast, which is undefined for it.
    if (std::isnan(number)) return 0;
    const double whole = std::nearbyint(number);
    // The range is checked before the cast because converting a double beyond 32 bits is undefined
    // behaviour.
    if (whole >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (whole <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

// ---- Date shifts ---------------------------------------------------------------------------

class TVisualItemDateShift::TReadStep final : public TVisualItem {
public:
    // The step is an item only so that EmitCall can take it; it has no names, and its overrides
    // other than Call and ItemInputCount do nothing.
    TReadStep() : TVisualItem(TStringView(), TStringView(), {}) {}
    TStringView Name() const override { return TStringView(); }
    TStringView ShortName() const override { return TStringView(); }
    TStringView GroupName() const override { return TStringView(); }
    int32_t ItemInputCount() const override { return 1; }
    bool AddInput(THttpCommandStrings&, TStringView) override { return false; }
    void Compile(TVisualCompiler&) const override {}
    int32_t ShowItemVisual(TVisualPairs&) const override { return 0; }
    bool LoadFile(TFileReader&, int32_t) override { return true; }
    void SaveFile(TFileWriter&) const override {}

    // Invalid ends the run here, but NoDate is an ordinary answer: it leaves False in the slot,
    // and the jump after this call goes to the empty text. FDate may be used only after True.
    bool Call(TVisual&, const TVisualRecord&, TVisualVar* values) const override {
        if (!VisualVarToStrictText(values[0], FText)) return false;
        const TVisualDateRead read = VisualTextToDate(FText, FDate);
        if (read == TVisualDateRead::Invalid) return false;
        values[0].SetBoolean(read == TVisualDateRead::Date);
        return true;
    }

    // Mutable because Call is const, yet the date must outlast it until the second step.
    mutable double FDate = 0;

private:
    mutable TString FText;
};

TVisualItemDateShift::TVisualItemDateShift(TStringView caption, TStringView description, TStringView countDescription)
    : TVisualItem(caption, description, {TVisualTarget::vtAll}), FRead(std::make_unique<TReadStep>()) {
    LoadInput(2, {u"Date", countDescription});
}

TVisualItemDateShift::~TVisualItemDateShift() = default;

// Input 2 lies between the two calls, so it does not run when input 1 is no date. Both branches
// must end with exactly one value on the stack, the result.
void TVisualItemDateShift::Compile(TVisualCompiler& compiler) const {
    compiler.Input(ItemInputs()[0]);
    compiler.EmitCall(*FRead, 1);
    const size_t noDate = compiler.EmitJump(TVisualOp::JumpIfFalse);
    // Taken after the jump has consumed the Boolean, this is the depth at which both branches
    // start.
    const int32_t depth = compiler.Depth();
    compiler.Input(ItemInputs()[1]);
    compiler.EmitCall(*this, 1);
    const size_t done = compiler.EmitJump(TVisualOp::Jump);
    compiler.Bind(noDate);
    // The code above has already counted the result of the date branch; without going back, the
    // empty text would be counted as a second value.
    compiler.SetDepth(depth);
    compiler.EmitText(TStringView());
    compiler.Bind(done);
}

// Slot 0 holds the count from input 2 here, since the date went through the read step, and it is
// overwritten with the shifted date.
bool TVisualItemDateShift::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    double result = 0;
    if (!Shift(FRead->FDate, VisualVarToWhole(values[0]), result)) return false;
    values[0].SetText(VisualDateToText(result));
    return true;
}

// The result is written even when it leaves the calendar, so it counts only when true is returned.
bool TVisualItemDateShift::ShiftDays(double date, int64_t days, double& result) {
    result = date + static_cast<double>(days);
    return InCalendar(result);
}

bool TVisualItemDateShift::ShiftMonths(double date, int64_t months, double& result) {
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // Months are counted from January of year 0. For 2024-01-31 and one month, 2024 * 12 + 0 + 1
    // is 24289, which splits into year 2024 and remainder 1, February; the day is then cut from 31
    // to 29.
    const int64_t total = static_cast<int64_t>(year) * 12 + (month - 1) + months;
    // 12 is January of year 1 and 120000 would be January of year 10000. Checking first also keeps
    // the total positive, so the remainder below cannot be negative.
    if (total < 12 || total >= 10000 * 12) return false;
    year = static_cast<int>(total / 12);
    month = static_cast<int>(total % 12) + 1;
    day = std::min(day, DaysInMonth(year, month));
    return TryEncodeDate(year, month, day, result);
}

}  // namespace molvex
