/*
 * Converts between dates, day numbers and seconds in the Gregorian calendar, extended to years
 * before its adoption. Two helpers count days from 1 January 1970, and the public functions shift
 * that count so that 1 March 1800 is day 1. Differences and sums of moments go through the day
 * number plus the seconds of the day. The base date is merely stored and handed back here;
 * functions that need a base take it as an argument.
 */
#include "numerics/calendar.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {
constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;
constexpr double kDaySeconds = 86400.0;

CalendarMoment baseMoment{1900, 1, 1, 0, 0, 0.0};

// Days since 1 January 1970 of a proleptic Gregorian date (years counted from March).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // January and February count with the year before, which puts the leap day at the end of the
    // year.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years too, so that yoe stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // The 153 formula gives the days before each month from March: 0 for March, 31 for April, 61
    // for May.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and 1 January
    // 1970.
    return era * 146097 + doe - 719468;
}

// Reverses daysFromCivil. For z = 0 the shifted count is 719468, giving era 4, doe 135080, yoe
// 369, doy 306 and mp 10, which is 1 January 1970.
void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so the last days of a year do not fall into
    // the next.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

const std::int64_t kDayOneOffset = daysFromCivil(1800, 3, 1) - 1;

double secondsOfDay(const CalendarMoment& m) {
    return m.hour * 3600.0 + m.minute * 60.0 + m.seconds;
}
}  // namespace

void calendarSetBaseDate(int year, int month, int day) {
    baseMoment = CalendarMoment{year, month, day, 0, 0, 0.0};
}

void calendarBaseDate(int& year, int& month, int& day) {
    year = baseMoment.year;
    month = baseMoment.month;
    day = baseMoment.day;
}

bool calendarIsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int calendarDaysInMonth(int year, int month) {
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A length of 0 makes calendarValidDate refuse every day of an impossible month.
    if (month < 1 || month > 12) return 0;
    return lengths[month - 1] + (month == 2 && calendarIsLeapYear(year) ? 1 : 0);
}

bool calendarValidDate(int year, int month, int day) {
    return year >= kMinYear && year <= kMaxYear && day >= 1 &&
           day <= calendarDaysInMonth(year, month);
}

std::int64_t calendarDayNumber(int year, int month, int day) {
    return daysFromCivil(year, month, day) - kDayOneOffset;
}

void calendarDateOfDay(std::int64_t dayNumber, int& year, int& month, int& day) {
    civilFromDays(dayNumber + kDayOneOffset, year, month, day);
}

// Monday is 1 and Sunday 7. Day 1 gives 5 + 1 = 6, a Saturday.
int calendarWeekday(std::int64_t dayNumber) {
    std::int64_t r = (dayNumber + 4) % 7;
    // The remainder of a negative number is negative in C++: day -5 gives -1, then 6, a Sunday.
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

bool calendarValidMoment(const CalendarMoment& m) {
    return calendarValidDate(m.year, m.month, m.day) && m.hour >= 0 && m.hour <= 23 &&
           m.minute >= 0 && m.minute <= 59 && m.seconds >= 0.0 && m.seconds < 60.0;
}

// The result is negative when moment lies before base. Each day counts 86400 seconds, without time
// zones or leap seconds; seconds is left alone on failure.
bool calendarDiffSeconds(const CalendarMoment& base, const CalendarMoment& moment,
                         double& seconds) {
    if (!calendarValidMoment(base) || !calendarValidMoment(moment)) return false;
    const std::int64_t days = calendarDayNumber(moment.year, moment.month, moment.day) -
                              calendarDayNumber(base.year, base.month, base.day);
    seconds = static_cast<double>(days) * kDaySeconds + (secondsOfDay(moment) - secondsOfDay(base));
    return true;
}

bool calendarSplitSeconds(const CalendarMoment& base, double seconds, CalendarMoment& moment,
                          int& weekday0) {
    if (!calendarValidMoment(base) || !std::isfinite(seconds)) return false;
    const double total = secondsOfDay(base) + seconds;
    // Beyond the supported years either way; also keeps the day count well inside int64.
    if (std::fabs(total) > 4.0e6 * kDaySeconds) return false;
    // Rounding down keeps the rest positive: one second before midnight gives day -1 and 86399,
    // that is 23:59:59.
    double days = std::floor(total / kDaySeconds);
    double rest = total - days * kDaySeconds;
    // This and the next check catch rounding in the subtraction, so that rest lies within one day.
    if (rest < 0.0) {
        rest += kDaySeconds;
        days -= 1.0;
    }
    if (rest >= kDaySeconds) {
        rest -= kDaySeconds;
        days += 1.0;
    }
    const std::int64_t dayNumber =
        calendarDayNumber(base.year, base.month, base.day) + static_cast<std::int64_t>(days);
    CalendarMoment m{};
    calendarDateOfDay(dayNumber, m.year, m.month, m.day);
    if (m.year < kMinYear || m.year > kMaxYear) return false;
    m.hour = static_cast<int>(rest / 3600.0);
    if (m.hour > 23) m.hour = 23;
    rest -= m.hour * 3600.0;
    m.minute = static_cast<int>(rest / 60.0);
    if (m.minute > 59) m.minute = 59;
    m.seconds = rest - m.minute * 60.0;
    if (m.seconds < 0.0) m.seconds = 0.0;
    // Assigned only now, so a refused input leaves the caller's moment unchanged.
    moment = m;
    weekday0 = calendarWeekday(dayNumber) - 1;
    return true;
}

CalendarMoment calendarNow(int& weekday0) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    // Turns Sunday = 0 into Monday = 0, the numbering calendarSplitSeconds uses for weekday0.
    weekday0 = (local.tm_wday + 6) % 7;
    const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
    return CalendarMoment{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, sec + static_cast<double>(ms < 0 ? 0 : ms) / 1000.0};
}
