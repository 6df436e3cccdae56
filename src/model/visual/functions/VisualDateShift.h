#pragma once

#include <cstdint>
#include <memory>

#include "model/visual/VisualItem.h"

namespace molvex {

// Dates in visual scripts are texts: any text whose digits are exactly eight, read as YYYYMMDD.
enum class TVisualDateRead : uint8_t { NoDate, Date, Invalid };

// The date of the text as a day number (UtilDate.h). NoDate when the text holds other than eight
// digits; Invalid when the eight digits are no calendar date, which ends the run of the record.
TVisualDateRead VisualTextToDate(TStringView text, double& date);
// "YYYY-MM-DD".
TString VisualDateToText(double date);
// The ISO week of the date and the year it belongs to: "YYYY-WW".
TString VisualWeekToText(double date);
// A value as a date function reads its date input: a text stays as it is, a number in the general
// format, a Boolean as "True" or "False"; false for Null, which ends the run of the record.
bool VisualVarToStrictText(const TVisualVar& value, TString& text);
// A whole number from an input: rounded to the nearest, halves to even, and held to 32 bits; NaN
// reads as 0.
int32_t VisualVarToWhole(const TVisualVar& value);

// The shape the four date shifts share: the date is read from input 1 first, and only when it is a
// date is input 2 run and the shifted date written; otherwise the result is an empty text. A shift
// that leaves the years 1 to 9999 ends the run of the record.
class TVisualItemDateShift : public TVisualItem {
public:
    ~TVisualItemDateShift() override;
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;

protected:
    TVisualItemDateShift(TStringView caption, TStringView description, TStringView countDescription);
    // The date n steps from date; false when it leaves the calendar.
    virtual bool Shift(double date, int32_t n, double& result) const = 0;
    // n months from the date, a day beyond the new month's end becoming its last day.
    static bool ShiftMonths(double date, int64_t months, double& result);
    static bool ShiftDays(double date, int64_t days, double& result);

private:
    // The first step of a run: reads input 1 and answers whether it is a date, which it keeps for
    // the second step, the item's own call. A program is never run by two threads at once, so the
    // kept date cannot be overwritten between the two steps.
    class TReadStep;
    std::unique_ptr<TReadStep> FRead;
};

}  // namespace molvex
