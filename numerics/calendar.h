// Calendar arithmetic on the proleptic Gregorian calendar, for years 1 to 9999. Plain
// functions with no engine dependency: the solver library's date routines are built from
// the same file.
#pragma once

#include <cstdint>

// The date that date functions measure from (1 January 1900 until set).
void calendarSetBaseDate(int year, int month, int day);
void calendarBaseDate(int& year, int& month, int& day);

bool calendarIsLeapYear(int year);
// Days of the month (1..12) in that year; 0 for another month.
int calendarDaysInMonth(int year, int month);
bool calendarValidDate(int year, int month, int day);

// Day numbers count 1 March 1800 as day 1, running on continuously before and after it.
std::int64_t calendarDayNumber(int year, int month, int day);
void calendarDateOfDay(std::int64_t dayNumber, int& year, int& month, int& day);
// 1 = Monday .. 7 = Sunday.
int calendarWeekday(std::int64_t dayNumber);

// A moment: a valid date, hour 0..23, minute 0..59 and seconds 0 <= s < 60.
struct CalendarMoment {
    int year, month, day, hour, minute;
    double seconds;
};
bool calendarValidMoment(const CalendarMoment& m);
// Seconds from `base` to `moment`; false when either is not a valid moment.
bool calendarDiffSeconds(const CalendarMoment& base, const CalendarMoment& moment,
                         double& seconds);
// The moment `seconds` after `base`, with its weekday 0 = Monday .. 6 = Sunday; false when
// the base is invalid or the result lies outside the supported years.
bool calendarSplitSeconds(const CalendarMoment& base, double seconds, CalendarMoment& moment,
                          int& weekday0);
// The local date and time now, with its weekday 0 = Monday .. 6 = Sunday.
CalendarMoment calendarNow(int& weekday0);
