/*
 * Checks the conversions between calendar dates, running day numbers and scalar times in seconds,
 * along with the run timer and the clock readings. Day 1 is 1 March 1800, and weekdays run from 1
 * for Monday to 7 for Sunday. Scalar times count seconds from the start of the base year held in
 * the session state, so their fixture makes a new state for each test. The engine routines take
 * addresses, which is why values are copied into locals first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/console_state.h"
#include "numerics/calendar.h"
#include "engine/core/timers.h"

namespace {
struct DayCase {
    std::int32_t day, month, year;
    // 0 is expected for dates that do not exist or lie outside the range.
    std::int32_t dayNumber;
    std::int32_t weekday;  // 0: not checked
};

TEST(DayNumbers, KnownDates) {
    // The first four years run from 1 March 1800 to 29 February 1804 and have 3 * 365 + 366 = 1461
    // days, which gives the third case its number.
    const std::vector<DayCase> cases = {
        {1, 3, 1800, 1, 6},        // a Saturday
        {1, 3, 1801, 366, 7},      // a Sunday
        {29, 2, 1804, 1461, 0},
        {1, 1, 1900, 36466, 1},    // a Monday
        {29, 2, 2000, 73049, 2},   // a Tuesday; 2000 is a leap year
        {1, 1, 2000, 72990, 6},    // a Saturday
        {31, 12, 2099, 109514, 4}, // a Thursday
        {29, 2, 1900, 0, 0},       // 1900 is not a leap year
        {31, 4, 2000, 0, 0},
        {0, 5, 2000, 0, 0},
        {1, 13, 2000, 0, 0},
        {31, 12, 1799, 0, 0},
        {1, 1, 2000000000, 0, 0},  // beyond what a day number holds
    };
    for (const DayCase& c : cases) {
        // dn starts at -1, so a refused date passes only if the routine really stores 0.
        std::int32_t d = c.day, m = c.month, y = c.year, dn = -1, wd = 0;
        DAYNUMBER(&d, &m, &y, &dn, &wd);
        EXPECT_EQ(dn, c.dayNumber) << c.day << "." << c.month << "." << c.year;
        if (c.weekday != 0) {
            EXPECT_EQ(wd, c.weekday) << c.day << "." << c.month << "." << c.year;
        }
    }
}

// 59 days lie between 1 January and 1 March 1800, hence 1 - 59 = -58. 28 February 1800 gets 0, the
// same number as a refused date, so 0 alone does not prove a date wrong.
TEST(DayNumbers, JanuaryAndFebruary1800CountBelowDayOne) {
    std::int32_t d = 28, m = 2, y = 1800, dn = 1, wd = 0;
    DAYNUMBER(&d, &m, &y, &dn, &wd);
    EXPECT_EQ(dn, 0);
    d = 1;
    m = 1;
    DAYNUMBER(&d, &m, &y, &dn, &wd);
    EXPECT_EQ(dn, -58);
}

TEST(DayNumbers, EngineCountAgreesWithTheCalendarOverSixCenturies) {
    // 220000 days reach into the year 2402, past the century years 1900, 2100, 2200 and 2300
    // without a leap day and 2000 and 2400 with one.
    for (std::int64_t n = 1; n <= 220000; ++n) {
        int y = 0, m = 0, d = 0;
        calendarDateOfDay(n, y, m, d);
        ASSERT_EQ(calendarDayNumber(y, m, d), n);
        std::int32_t dd = d, mm = m, yy = y, dn = 0, wd = 0;
        DAYNUMBER(&dd, &mm, &yy, &dn, &wd);
        ASSERT_EQ(dn, n) << y << "-" << m << "-" << d;
        ASSERT_EQ(wd, calendarWeekday(n));
        std::int32_t back = static_cast<std::int32_t>(n), d2 = 0, m2 = 0, y2 = 0;
        DAYNUM2DATE(&back, &d2, &m2, &y2);
        // Packing a date into one decimal number compares three fields at once: 29 February 2000
        // becomes 20000229.
        ASSERT_EQ(y2 * 10000 + m2 * 100 + d2, y * 10000 + m * 100 + d);
    }
    std::int32_t zero = 0, d = 9, m = 9, y = 9;
    // The way back does not turn 0 into 28 February 1800; it answers with year 0.
    DAYNUM2DATE(&zero, &d, &m, &y);
    EXPECT_EQ(y, 0);
}

TEST(Calendar, RoundTripsFromYearOneToYear9999) {
    // 37 shares no factor with 400, so the 271 sampled years all fall on different places of the
    // 400-year leap cycle.
    for (int y = 1; y <= 9999; y += 37)
        for (int m = 1; m <= 12; ++m) {
            const int d = calendarDaysInMonth(y, m);
            int y2 = 0, m2 = 0, d2 = 0;
            calendarDateOfDay(calendarDayNumber(y, m, d), y2, m2, d2);
            ASSERT_EQ(y2 * 10000 + m2 * 100 + d2, y * 10000 + m * 100 + d);
        }
    // This date lies before day 1, so the weekday must also be right for numbers below 1.
    EXPECT_EQ(calendarWeekday(calendarDayNumber(1776, 7, 4)), 4);  // a Thursday
}

TEST(Calendar, LeapYears) {
    for (int y : {1804, 1896, 1904, 2000, 2024, 2400}) EXPECT_TRUE(calendarIsLeapYear(y)) << y;
    for (int y : {1800, 1900, 2023, 2100, 2200}) EXPECT_FALSE(calendarIsLeapYear(y)) << y;
    EXPECT_EQ(calendarDaysInMonth(2000, 2), 29);
    EXPECT_EQ(calendarDaysInMonth(1900, 2), 28);
    EXPECT_EQ(calendarDaysInMonth(1900, 13), 0);
}

TEST(Calendar, TheBaseDateIsKept) {
    int y = 0, m = 0, d = 0;
    calendarSetBaseDate(1970, 1, 1);
    calendarBaseDate(y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 19700101);
    // The base date is set without a state object and outlives this test, so 1 January 1900 is put
    // in for those that follow.
    calendarSetBaseDate(1900, 1, 1);
}

class ScalarTimes : public ::testing::Test {
protected:
    std::unique_ptr<KSMTYPE> state = consolestate::make();  // base year 1900
    // Parameters are taken by value so that the routine can be given addresses of copies. result
    // receives its return value: -1 for a valid moment, 0 for an invalid one.
    double toScalar(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h,
                    std::int32_t mi, double s, std::int32_t* result = nullptr) {
        double stm = 0;
        const std::int32_t r = YMDHMS2STM(state.get(), &y, &mo, &d, &h, &mi, &s, &stm);
        if (result) *result = r;
        return stm;
    }
};

TEST_F(ScalarTimes, CountSecondsFromTheBaseYear) {
    EXPECT_EQ(toScalar(1900, 1, 1, 0, 0, 0.0), 0.0);
    EXPECT_EQ(toScalar(1900, 1, 2, 0, 0, 0.0), 86400.0);
    // 100 years with 24 leap days are 36524 days, times 86400 seconds.
    EXPECT_EQ(toScalar(2000, 1, 1, 0, 0, 0.0), 3155673600.0);
    EXPECT_EQ(toScalar(1899, 12, 31, 23, 0, 0.0), -3600.0);
    state->OPTIONCOPIES.BASEYR = 2000;
    EXPECT_EQ(toScalar(2000, 1, 1, 12, 30, 15.5), 45015.5);
}

TEST_F(ScalarTimes, SplitBackWithTheWeekday) {
    double stm = toScalar(2000, 2, 29, 13, 45, 30.25);
    std::int32_t y, mo, d, h, mi, wd;
    double s;
    ASSERT_EQ(STM2DMY(state.get(), &stm, &y, &mo, &d, &h, &mi, &s, &wd), -1);
    EXPECT_EQ(y * 10000 + mo * 100 + d, 20000229);
    EXPECT_EQ(h * 100 + mi, 1345);
    EXPECT_DOUBLE_EQ(s, 30.25);
    EXPECT_EQ(wd, 2);  // a Tuesday

    // The day must be rounded down, not toward zero: -1 second is day -1 plus 86399 seconds, which
    // is 23:59:59 on the day before.
    double before = -1.0;  // one second before the base moment
    ASSERT_EQ(STM2DMY(state.get(), &before, &y, &mo, &d, &h, &mi, &s, &wd), -1);
    EXPECT_EQ(y * 10000 + mo * 100 + d, 18991231);
    EXPECT_EQ(h * 100 + mi, 2359);
    EXPECT_DOUBLE_EQ(s, 59.0);
    EXPECT_EQ(wd, 7);  // a Sunday
}

TEST_F(ScalarTimes, InvalidMomentsGiveTheBadTime) {
    struct Case {
        std::int32_t y, mo, d, h, mi;
        double s;
    };
    // Six cases put one field out of its range; in the last, each field looks normal but February
    // 2001 has no day 30.
    for (const Case& c : std::vector<Case>{{2000, 1, 1, 0, 0, 60.0},
                                           {2000, 13, 1, 0, 0, 0.0},
                                           {2000, 1, 32, 0, 0, 0.0},
                                           {2000, 1, 1, 24, 0, 0.0},
                                           {2000, 1, 1, 0, 60, 0.0},
                                           {2000, 1, 1, 0, 0, -0.5},
                                           {2001, 2, 30, 0, 0, 0.0}}) {
        std::int32_t r = 7;
        EXPECT_EQ(toScalar(c.y, c.mo, c.d, c.h, c.mi, c.s, &r), BADTIME);
        EXPECT_EQ(r, 0);
    }
    // This is -1E30 rounded to single precision and widened again. The comparisons above are
    // exact, so a plain double -1.0E30 would not match.
    EXPECT_EQ(BADTIME, -1.0000000150474662E30);
    double huge = 1e300;
    std::int32_t y, mo, d, h, mi, wd;
    double s;
    EXPECT_EQ(STM2DMY(state.get(), &huge, &y, &mo, &d, &h, &mi, &s, &wd), 0);
}

TEST_F(ScalarTimes, SecondsRoundToFiveDecimalsAndCarry) {
    std::int32_t r = 0;
    // 59.999996 becomes 60.00000 at five decimals and carries into the minute, although 60.0
    // passed directly is refused.
    EXPECT_EQ(toScalar(2000, 1, 1, 0, 0, 59.999996, &r), toScalar(2000, 1, 1, 0, 1, 0.0));
    EXPECT_EQ(r, -1);

    // The carry runs through all fields: second, minute, hour, day, month and year.
    std::int32_t y = 1999, mo = 12, d = 31, h = 23, mi = 59;
    double s = 59.999996;
    TIMECARRY(&y, &mo, &d, &h, &mi, &s);
    EXPECT_EQ(y * 10000 + mo * 100 + d, 20000101);
    EXPECT_EQ(h * 100 + mi, 0);
    EXPECT_EQ(s, 0.0);

    y = 2000, mo = 2, d = 28, h = 23, mi = 59, s = 59.9999951;
    TIMECARRY(&y, &mo, &d, &h, &mi, &s);
    EXPECT_EQ(mo * 100 + d, 229);  // 2000 has a 29 February

    y = 2000, mo = 6, d = 15, h = 10, mi = 20, s = 12.3456789;
    TIMECARRY(&y, &mo, &d, &h, &mi, &s);
    EXPECT_EQ(h * 100 + mi, 1020);
    EXPECT_DOUBLE_EQ(s, 12.34568);
}

// RUNTIMER holds start, stop and elapsed time, with -1 in the last two while running. A second
// stop changes neither; a reset keeps the start and puts the stop back to -1.
TEST_F(ScalarTimes, TheRunTimerKeepsItsFirstStop) {
    TIMERINIT(state.get());
    EXPECT_EQ(state->RUNTIMER[0], 0.0);
    EXPECT_EQ(state->RUNTIMER[2], 0.0);
    TIMERSTART(state.get());
    EXPECT_GT(state->RUNTIMER[0], 0.0);
    EXPECT_EQ(state->RUNTIMER[1], -1.0);
    EXPECT_EQ(state->RUNTIMER[2], -1.0);
    TIMERSTOP(state.get());
    const double end = state->RUNTIMER[1], elapsed = state->RUNTIMER[2];
    EXPECT_GE(elapsed, 0.0);
    EXPECT_DOUBLE_EQ(elapsed, end - state->RUNTIMER[0]);
    TIMERSTOP(state.get());
    EXPECT_EQ(state->RUNTIMER[1], end);
    EXPECT_EQ(state->RUNTIMER[2], elapsed);
    const double start = state->RUNTIMER[0];
    TIMERRESET(state.get());
    EXPECT_EQ(state->RUNTIMER[0], start);
    EXPECT_EQ(state->RUNTIMER[1], -1.0);
}

TEST(Clock, TodayAndTheTimeOfDayAreInRange) {
    std::int32_t today = 0, hs = -1;
    TODAYNUM(&today);
    // 72990 for 1 January 2000 plus 24 * 365 + 6 leap days makes 81756.
    EXPECT_GT(today, 81756);  // after 1 January 2024
    CLOCKHS(&hs);
    EXPECT_GE(hs, 0);
    // A day has 24 * 60 * 60 * 100 = 8640000 hundredths of a second.
    EXPECT_LT(hs, 8640000);
    double secs = -1;
    CLOCKSEC(&secs);
    EXPECT_GE(secs, 0.0);
    EXPECT_LT(secs, 86400.5);
}
}  // namespace
