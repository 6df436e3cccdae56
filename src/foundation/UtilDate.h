#pragma once

#include "foundation/TypeDate.h"
#include "foundation/TypeString.h"

namespace molvex {

// Date-times are doubles: days since 1899-12-30, the fraction being the time of day. Before that
// day the integer part (towards zero) is the day and the fraction's absolute value the time, so
// -1.25 is 1899-12-29 06:00. Decoding rounds to whole milliseconds.

constexpr double kMsecsPerDay = 86400000.0;

// ---- Calendar ------------------------------------------------------------------------------
// Parts outside the calendar (month 13, 2023-02-30, year 0) give 0; use the Try forms when the
// parts are not known good.
double EncodeDate(int year, int month, int day);
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
// Years 1 to 9999, hours 0 to 23, minutes and seconds 0 to 59, milliseconds 0 to 999.
bool TryEncodeDate(int year, int month, int day, double& date);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec, double& dateTime);
void DecodeDate(double dateTime, int& year, int& month, int& day);
void DecodeTime(double dateTime, int& hour, int& minute, int& second, int& msec);
// 1 = Monday .. 7 = Sunday.
int DayOfWeekIso(double dateTime);
// 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);
// A day that does not exist in the target month becomes that month's last day; the time of day
// is kept.
double IncMonth(double dateTime, int months);
// Midnight of the day.
double DateOf(double dateTime);
// Monday 00:00 of the ISO week that holds the day.
double StartOfWeek(double dateTime);

// ---- Date ranges of the fixed date dimensions and consolidation ----------------------------
// Clamped to 1990-01-01 00:00 .. 2100-01-01 00:00 (the first day of 2100, not its last).
double DateLimit(double date);
// The first and last moment (23:59:59.999) of the offset year holding the date; the offset year
// starts on the first day of offsetMonth (1 to 12; 1 is the calendar year).
void DateOffsetYearRange(double date, int offsetMonth, double& start, double& end);
double DateOffsetYearStart(double date, int offsetMonth);
double DateOffsetYearEnd(double date, int offsetMonth);
// Monday of ISO week 1 (the week holding the year's first Thursday).
double DateFirstWeekStart(int year);
// Monday of the year's last ISO week (52 or 53).
double DateLastWeekStart(int year);
// Monday 00:00 of the week that holds (start of the date's week, twelve months back, plus
// weeks * 7 days).
double DateWeekYearAgo(double date, int weeks);
// The kind named by the word (ignoring case and surrounding blanks); false with dcNone for any
// other text.
bool DateParseCalc(TStringView text, TDateCalc& calc);

// ---- Lists ---------------------------------------------------------------------------------
// [a],[b],[c]; brackets inside an element are not escaped; an empty list gives the empty text.
TString BracketList(const TStringList& strings);

// ---- Date and time text --------------------------------------------------------------------
// The process's date and time text: "YYYY-MM-DD HH:NN:SS", the date alone at exactly midnight.
TString DateTimeToText(double dateTime);
// Reads that text back ("YYYY-MM-DD", optionally a blank and "HH:NN" or "HH:NN:SS"); false for
// anything else.
bool TryTextToDateTime(TStringView text, double& dateTime);

}  // namespace molvex
