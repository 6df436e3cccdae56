/*
 * Builds two sets of format settings and hands them out by reference: a constant one and a host
 * one that can be replaced. Both start from the same English values, each built on first use and
 * kept until the program ends.
 */
#include "foundation/FormatSettings.h"

namespace molvex {

namespace {

TFormatSettings EnglishSettings() {
    TFormatSettings settings;
    settings.DecimalSeparator = u'.';
    settings.ThousandSeparator = u',';
    settings.DateSeparator = u'/';
    settings.TimeSeparator = u':';
    settings.ShortDateFormat = u"M/d/yyyy";
    settings.LongDateFormat = u"dddd, MMMM d, yyyy";
    settings.ShortTimeFormat = u"h:nn";
    settings.LongTimeFormat = u"h:nn:ss";
    settings.ShortDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    settings.LongDayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    settings.ShortMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    settings.LongMonthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                               u"July",    u"August",   u"September", u"October", u"November", u"December"};
    return settings;
}

TFormatSettings FixedSettings() {
    // Starting from the English values, not the host's, keeps this format unaffected by
    // SetHostFormatSettings. What is not overridden below, such as the names and the decimal,
    // thousand and time separators, follows any change to EnglishSettings.
    TFormatSettings settings = EnglishSettings();
    settings.DateSeparator = u'-';
    settings.ShortDateFormat = u"YYYY-MM-DD";
    settings.LongDateFormat = u"YYYY-MM-DD";
    settings.ShortTimeFormat = u"HH:NN:SS";
    settings.LongTimeFormat = u"HH:NN:SS";
    return settings;
}

TFormatSettings& HostSettings() {
    static TFormatSettings settings = EnglishSettings();
    return settings;
}

}  // namespace

const TFormatSettings& FixedFormatSettings() {
    static const TFormatSettings settings = FixedSettings();
    return settings;
}

const TFormatSettings& HostFormatSettings() { return HostSettings(); }

// Assigns into the one shared object, so references obtained earlier from HostFormatSettings show
// the new values too.
void SetHostFormatSettings(const TFormatSettings& settings) { HostSettings() = settings; }

}  // namespace molvex
