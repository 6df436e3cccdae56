#pragma once

#include <array>

#include "foundation/TypeString.h"

namespace molvex {

// Separators, date and time formats and the names of days and months. Day names start with
// Sunday.
struct TFormatSettings {
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    TString ShortDateFormat;
    TString LongDateFormat;
    TString ShortTimeFormat;
    TString LongTimeFormat;
    std::array<TString, 7> ShortDayNames;
    std::array<TString, 7> LongDayNames;
    std::array<TString, 12> ShortMonthNames;
    std::array<TString, 12> LongMonthNames;
};

// The program's own fixed format: English names, "." decimal separator, "YYYY-MM-DD" dates and
// "HH:NN:SS" times. Reading numbers and writing fixed dates use it, whatever the host's locale.
const TFormatSettings& FixedFormatSettings();

// The host's locale, English unless start-up sets it otherwise. The fixed date and time
// dimensions take their weekday and month names, short date format and time separator from it.
const TFormatSettings& HostFormatSettings();
// For start-up and tests only: not safe while other threads read the host settings.
void SetHostFormatSettings(const TFormatSettings& settings);

}  // namespace molvex
