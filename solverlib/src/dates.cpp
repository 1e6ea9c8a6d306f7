// Date and time routines over the calendar arithmetic the engine uses too.
#include <cmath>
#include <mutex>

#include "numerics/calendar.h"
#include "solverlib/include/zumra.h"

namespace {

// One base date serves the whole process. The mutex guards year, month and day as a unit, so a
// reader never sees the year of one date with the month of another. Until ZSdateSetBaseDate
// succeeds, 1 January 1900 applies.
struct BaseDate {
    std::mutex mutex;
    int year = 1900, month = 1, day = 1;
};

// The static is constructed on the first call, which the language makes thread-safe, so use from
// another static initialiser works too.
BaseDate& baseDate() {
    static BaseDate b;
    return b;
}

// Returns a copy of the base date at midnight. The copy is made before the lock is released, so
// the calendar arithmetic that follows runs without holding the mutex.
CalendarMoment baseMoment() {
    BaseDate& b = baseDate();
    std::lock_guard lock(b.mutex);
    return {b.year, b.month, b.day, 0, 0, 0.0};
}

CalendarMoment moment(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, double s) {
    return {y, mo, d, h, mi, s};
}

// Splits seconds from the base date into the caller's variables (any may be null).
int32_t split(double seconds, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
              int32_t* minute, double* second, int32_t* weekday) {
    // NaN and infinities have no calendar date, so they are refused before the arithmetic.
    if (!std::isfinite(seconds)) return ZS_ERR_INVALID_ARGUMENT;
    CalendarMoment m{};
    int wd = 0;
    // The result goes to locals first, so on failure none of the caller's variables has been
    // touched.
    if (!calendarSplitSeconds(baseMoment(), seconds, m, wd)) return ZS_ERR_INVALID_ARGUMENT;
    if (year) *year = m.year;
    if (month) *month = m.month;
    if (day) *day = m.day;
    if (hour) *hour = m.hour;
    if (minute) *minute = m.minute;
    if (second) *second = m.seconds;
    if (weekday) *weekday = wd;
    return ZS_OK;
}

}  // namespace

extern "C" {

// Validation comes before the lock, so a rejected date leaves the previous base in force. A
// successful change shifts the meaning of the scalars: values computed earlier decode to other
// dates afterwards. ZSdateDiffSecs and ZSdateYmdhms take their own base and are not affected.
int32_t ZSdateSetBaseDate(int32_t year, int32_t month, int32_t day) {
    if (!calendarValidDate(year, month, day)) return ZS_ERR_INVALID_ARGUMENT;
    BaseDate& b = baseDate();
    std::lock_guard lock(b.mutex);
    b.year = year;
    b.month = month;
    b.day = day;
    return ZS_OK;
}

int32_t ZSdateIsLeapYear(int32_t year) { return calendarIsLeapYear(year) ? 1 : 0; }

int32_t ZSdateIsValidDate(int32_t year, int32_t month, int32_t day) {
    return calendarValidDate(year, month, day) ? 1 : 0;
}

// Seconds stop short of 60, so a leap second written as 60 is not accepted. A NaN second fails the
// comparisons and yields 0.
int32_t ZSdateIsValidTime(int32_t hour, int32_t minute, double second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0.0 &&
                   second < 60.0
               ? 1
               : 0;
}

// The result is calendarWeekday's number lowered by one. The date is validated first, because the
// day number is computed without a status to check.
int32_t ZSdateDayOfWeek(int32_t year, int32_t month, int32_t day, int32_t* weekday) {
    if (!weekday) return ZS_ERR_INVALID_ARGUMENT;
    if (!calendarValidDate(year, month, day)) return ZS_ERR_INVALID_ARGUMENT;
    *weekday = calendarWeekday(calendarDayNumber(year, month, day)) - 1;
    return ZS_OK;
}

int32_t ZSdateDiffSecs(int32_t baseYear, int32_t baseMonth, int32_t baseDay, int32_t baseHour,
                       int32_t baseMinute, double baseSecond, int32_t year, int32_t month,
                       int32_t day, int32_t hour, int32_t minute, double second,
                       double* seconds) {
    if (!seconds) return ZS_ERR_INVALID_ARGUMENT;
    // Working through a local leaves *seconds unchanged when the moments are refused.
    double s = 0.0;
    if (!calendarDiffSeconds(moment(baseYear, baseMonth, baseDay, baseHour, baseMinute, baseSecond),
                             moment(year, month, day, hour, minute, second), s))
        return ZS_ERR_INVALID_ARGUMENT;
    *seconds = s;
    return ZS_OK;
}

// Works like split, but takes the base from its arguments, so it neither reads the shared base
// date nor locks its mutex.
int32_t ZSdateYmdhms(double seconds, int32_t baseYear, int32_t baseMonth, int32_t baseDay,
                     int32_t baseHour, int32_t baseMinute, double baseSecond, int32_t* year,
                     int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                     double* second, int32_t* weekday) {
    if (!std::isfinite(seconds)) return ZS_ERR_INVALID_ARGUMENT;
    CalendarMoment m{};
    int wd = 0;
    if (!calendarSplitSeconds(moment(baseYear, baseMonth, baseDay, baseHour, baseMinute, baseSecond),
                              seconds, m, wd))
        return ZS_ERR_INVALID_ARGUMENT;
    if (year) *year = m.year;
    if (month) *month = m.month;
    if (day) *day = m.day;
    if (hour) *hour = m.hour;
    if (minute) *minute = m.minute;
    if (second) *second = m.seconds;
    if (weekday) *weekday = wd;
    return ZS_OK;
}

// Reads the clock only, so the base date plays no part. Each output may be null.
int32_t ZSdateToday(int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                    int32_t* minute, double* second, int32_t* weekday) {
    int wd = 0;
    const CalendarMoment m = calendarNow(wd);
    if (year) *year = m.year;
    if (month) *month = m.month;
    if (day) *day = m.day;
    if (hour) *hour = m.hour;
    if (minute) *minute = m.minute;
    if (second) *second = m.seconds;
    if (weekday) *weekday = wd;
    return ZS_OK;
}

// Common forward conversion: ZSdateScalarHour and ZSdateMakeDate scale its result, and so depend
// on the shared base date as well.
int32_t ZSdateScalarSec(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                        double second, double* seconds) {
    if (!seconds) return ZS_ERR_INVALID_ARGUMENT;
    double s = 0.0;
    if (!calendarDiffSeconds(baseMoment(), moment(year, month, day, hour, minute, second), s))
        return ZS_ERR_INVALID_ARGUMENT;
    *seconds = s;
    return ZS_OK;
}

int32_t ZSdateScalarHour(int32_t year, int32_t month, int32_t day, int32_t hour,
                         int32_t minute, double second, double* hours) {
    if (!hours) return ZS_ERR_INVALID_ARGUMENT;
    double s = 0.0;
    // The error code is passed on unchanged. With the default base, 2 January 1900 06:00 gives
    // 108000 seconds, hence 30 hours.
    if (int32_t rc = ZSdateScalarSec(year, month, day, hour, minute, second, &s)) return rc;
    *hours = s / 3600.0;
    return ZS_OK;
}

int32_t ZSdateScalarSecInverse(double seconds, int32_t* year, int32_t* month, int32_t* day,
                               int32_t* hour, int32_t* minute, double* second) {
    return split(seconds, year, month, day, hour, minute, second, nullptr);
}

int32_t ZSdateScalarHourInverse(double hours, int32_t* year, int32_t* month, int32_t* day,
                                int32_t* hour, int32_t* minute, double* second) {
    // A huge hour count that overflows to infinity in the product is caught by the finiteness test
    // in split. 1.5 hours become 5400 seconds, which is 01:30 on the base date.
    return split(hours * 3600.0, year, month, day, hour, minute, second, nullptr);
}

int32_t ZSdateMakeDate(int32_t year, int32_t month, int32_t day, double* days) {
    if (!days) return ZS_ERR_INVALID_ARGUMENT;
    double s = 0.0;
    // Both ends are at midnight, so the quotient is a count of days: with the default base, 1
    // February 1900 gives 31.
    if (int32_t rc = ZSdateScalarSec(year, month, day, 0, 0, 0.0, &s)) return rc;
    *days = s / 86400.0;
    return ZS_OK;
}

// Counts from midnight and ignores the base date: 13:30:15 gives 46800 + 1800 + 15 = 48615.
int32_t ZSdateMakeTime(int32_t hour, int32_t minute, double second, double* seconds) {
    if (!seconds) return ZS_ERR_INVALID_ARGUMENT;
    if (!ZSdateIsValidTime(hour, minute, second)) return ZS_ERR_INVALID_ARGUMENT;
    *seconds = hour * 3600.0 + minute * 60.0 + second;
    return ZS_OK;
}

// This and the five functions after it decode the full scalar and keep one field. Their null check
// is needed because split skips null outputs and would report success without delivering anything.
int32_t ZSdateYear(double seconds, int32_t* year) {
    if (!year) return ZS_ERR_INVALID_ARGUMENT;
    return split(seconds, year, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

int32_t ZSdateMonth(double seconds, int32_t* month) {
    if (!month) return ZS_ERR_INVALID_ARGUMENT;
    return split(seconds, nullptr, month, nullptr, nullptr, nullptr, nullptr, nullptr);
}

int32_t ZSdateDay(double seconds, int32_t* day) {
    if (!day) return ZS_ERR_INVALID_ARGUMENT;
    return split(seconds, nullptr, nullptr, day, nullptr, nullptr, nullptr, nullptr);
}

int32_t ZSdateHour(double seconds, int32_t* hour) {
    if (!hour) return ZS_ERR_INVALID_ARGUMENT;
    return split(seconds, nullptr, nullptr, nullptr, hour, nullptr, nullptr, nullptr);
}

int32_t ZSdateMinute(double seconds, int32_t* minute) {
    if (!minute) return ZS_ERR_INVALID_ARGUMENT;
    return split(seconds, nullptr, nullptr, nullptr, nullptr, minute, nullptr, nullptr);
}

int32_t ZSdateSecond(double seconds, double* second) {
    if (!second) return ZS_ERR_INVALID_ARGUMENT;
    return split(seconds, nullptr, nullptr, nullptr, nullptr, nullptr, second, nullptr);
}

int32_t ZSdateNow(double* seconds) {
    if (!seconds) return ZS_ERR_INVALID_ARGUMENT;
    // calendarNow requires a weekday variable; the value is dropped here.
    int wd = 0;
    const CalendarMoment now = calendarNow(wd);
    double s = 0.0;
    if (!calendarDiffSeconds(baseMoment(), now, s)) return ZS_ERR_INVALID_ARGUMENT;
    *seconds = s;
    return ZS_OK;
}

}  // extern "C"
