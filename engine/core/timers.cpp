#include "engine/core/timers.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "numerics/calendar.h"

namespace {
enum TimerSlot { kStart = 0, kEnd = 1, kElapsed = 2 };

constexpr std::int32_t kCumDays[13] = {0, 31, 61, 92, 122, 153, 184, 214, 245, 275, 306, 337, 365};

CalendarMoment baseOf(const KSMTYPE* state) {
    return CalendarMoment{state->OPTIONCOPIES.BASEYR, 1, 1, 0, 0, 0.0};
}

struct LocalClock {
    std::tm tm;
    int milliseconds;
};

LocalClock readClock() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    LocalClock c{};
    localtime_r(&t, &c.tm);
    c.milliseconds = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    if (c.milliseconds < 0) c.milliseconds = 0;
    return c;
}
}  // namespace

extern "C" {

void CLOCKHS(std::int32_t* hundredths) {
    const LocalClock c = readClock();
    const std::int32_t ms = 3600000 * c.tm.tm_hour + 60000 * c.tm.tm_min +
                            1000 * (c.tm.tm_sec > 59 ? 59 : c.tm.tm_sec) + c.milliseconds;
    *hundredths = ms / 10;
}

void CLOCKSEC(double* seconds) {
    std::int32_t hs = 0;
    CLOCKHS(&hs);
    *seconds = static_cast<double>(static_cast<float>(hs) * 0.01f);
}

void TODAYNUM(std::int32_t* dayNumber) {
    const LocalClock c = readClock();
    std::int32_t day = c.tm.tm_mday, month = c.tm.tm_mon + 1, year = c.tm.tm_year + 1900;
    std::int32_t weekday = 0;
    DAYNUMBER(&day, &month, &year, dayNumber, &weekday);
}

void DAYNUMBER(std::int32_t* day, std::int32_t* month, std::int32_t* year,
               std::int32_t* dayNumber, std::int32_t* weekday) {
    const std::int32_t d = *day, m = *month, y = *year;
    const bool valid = y >= 1800 && m >= 1 && m <= 12 && d >= 1 &&
                       d <= calendarDaysInMonth(y, m);
    if (!valid) {
        *dayNumber = 0;
        return;
    }
    const std::int32_t k = m >= 3 ? m - 2 : m + 10;
    const std::int64_t yy = std::int64_t{y} - 1800 - (m <= 2 ? 1 : 0);
    // C++ division truncates, as the day count of January and February 1800 expects.
    const std::int64_t n = 365 * yy + kCumDays[k - 1] + d + yy / 4 - yy / 100 + (yy + 200) / 400;
    if (n > std::numeric_limits<std::int32_t>::max()) {  // a year no day number can hold
        *dayNumber = 0;
        return;
    }
    *dayNumber = static_cast<std::int32_t>(n);
    *weekday = ((*dayNumber + 4) % 7) + 1;
}

void DAYNUM2DATE(std::int32_t* dayNumber, std::int32_t* day, std::int32_t* month,
                 std::int32_t* year) {
    if (*dayNumber < 1) {
        *day = *month = *year = 0;
        return;
    }
    int y = 0, m = 0, d = 0;
    calendarDateOfDay(*dayNumber, y, m, d);
    *day = d;
    *month = m;
    *year = y;
}

double TIMENOW(KSMTYPE* state) {
    int weekday0 = 0;
    const CalendarMoment now = calendarNow(weekday0);
    std::int32_t y = now.year, mo = now.month, d = now.day, h = now.hour, mi = now.minute;
    double s = now.seconds, stm = BADTIME;
    if (YMDHMS2STM(state, &y, &mo, &d, &h, &mi, &s, &stm) == 0) return BADTIME;
    return stm;
}

std::int32_t YMDHMS2STM(KSMTYPE* state, std::int32_t* year, std::int32_t* month,
                        std::int32_t* day, std::int32_t* hour, std::int32_t* minute,
                        double* seconds, double* scalarTime) {
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour < 0 || *hour > 23 ||
        *minute < 0 || *minute > 59 || !(*seconds >= 0.0 && *seconds < 60.0)) {
        *scalarTime = BADTIME;
        return 0;
    }
    std::int32_t y = *year, mo = *month, d = *day, h = *hour, mi = *minute;
    double s = *seconds;
    TIMECARRY(&y, &mo, &d, &h, &mi, &s);
    double diff = 0.0;
    if (!calendarDiffSeconds(baseOf(state), CalendarMoment{y, mo, d, h, mi, s}, diff)) {
        *scalarTime = BADTIME;
        return 0;
    }
    *scalarTime = diff;
    return -1;
}

std::int32_t STM2DMY(KSMTYPE* state, double* scalarTime, std::int32_t* year,
                     std::int32_t* month, std::int32_t* day, std::int32_t* hour,
                     std::int32_t* minute, double* seconds, std::int32_t* weekday) {
    *year = *month = *day = *hour = *minute = *weekday = 1;
    *seconds = 1.0;
    CalendarMoment m{};
    int weekday0 = 0;
    if (!calendarSplitSeconds(baseOf(state), *scalarTime, m, weekday0)) return 0;
    *year = m.year;
    *month = m.month;
    *day = m.day;
    *hour = m.hour;
    *minute = m.minute;
    *seconds = m.seconds;
    *weekday = weekday0 + 1;
    TIMECARRY(year, month, day, hour, minute, seconds);
    return -1;
}

void TIMECARRY(std::int32_t* year, std::int32_t* month, std::int32_t* day, std::int32_t* hour,
               std::int32_t* minute, double* seconds) {
    *seconds = std::trunc(*seconds * 100000.0 + 0.5) / 100000.0;
    if (*seconds < 60.0) return;
    *seconds -= 60.0;
    if (++*minute < 60) return;
    *minute -= 60;
    if (++*hour < 24) return;
    *hour -= 24;
    if (++*day <= calendarDaysInMonth(*year, *month)) return;
    *day = 1;
    if (++*month <= 12) return;
    *month -= 12;
    if (*year < std::numeric_limits<std::int32_t>::max()) ++*year;
}

void TIMERSTART(KSMTYPE* state) {
    state->RUNTIMER[kStart] = TIMENOW(state);
    state->RUNTIMER[kEnd] = -1.0;
    state->RUNTIMER[kElapsed] = -1.0;
}

void TIMERSTOP(KSMTYPE* state) {
    if (state->RUNTIMER[kEnd] != -1.0) return;
    state->RUNTIMER[kEnd] = TIMENOW(state);
    state->RUNTIMER[kElapsed] = state->RUNTIMER[kEnd] - state->RUNTIMER[kStart];
}

void TIMERRESET(KSMTYPE* state) {
    state->RUNTIMER[kEnd] = -1.0;
    state->RUNTIMER[kElapsed] = -1.0;
}

void TIMERINIT(KSMTYPE* state) {
    state->RUNTIMER[kStart] = 0.0;
    state->RUNTIMER[kEnd] = 0.0;
    state->RUNTIMER[kElapsed] = 0.0;
}

}  // extern "C"
