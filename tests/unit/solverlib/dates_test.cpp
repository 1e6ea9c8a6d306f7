// The library's date and time routines.
#include <gtest/gtest.h>

#include "solverlib/include/zumra.h"

namespace {

// The base date is shared by the whole library: put it back after each test.
class SolverDates : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test counts from a base date
    // that was never set.
    void SetUp() override { ASSERT_EQ(ZSdateSetBaseDate(1900, 1, 1), ZS_OK); }
    void TearDown() override { ZSdateSetBaseDate(1900, 1, 1); }
};

// The years cover the century rule: 1900 and 2100 divide by 100 but not by 400 and are common
// years, while 2000 divides by 400 and is a leap year.
TEST_F(SolverDates, LeapYearsAndValidDates) {
    struct Case {
        int year;
        int leap;
    } years[] = {{1900, 0}, {2000, 1}, {2023, 0}, {2024, 1}, {2100, 0}};
    for (const auto& c : years) EXPECT_EQ(ZSdateIsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(ZSdateIsValidDate(2024, 2, 29), 1);
    EXPECT_EQ(ZSdateIsValidDate(2023, 2, 29), 0);
    EXPECT_EQ(ZSdateIsValidDate(2023, 13, 1), 0);
    // Seconds may carry a fraction and end below 60: 59.5 is accepted, 60.0 is not.
    EXPECT_EQ(ZSdateIsValidTime(23, 59, 59.5), 1);
    EXPECT_EQ(ZSdateIsValidTime(24, 0, 0.0), 0);
    EXPECT_EQ(ZSdateIsValidTime(12, 0, 60.0), 0);
}

TEST_F(SolverDates, DifferenceAndSplitAreInverse) {
    double s = 0;
    ASSERT_EQ(ZSdateDiffSecs(2024, 1, 1, 0, 0, 0.0, 2024, 3, 1, 6, 30, 15.5, &s), ZS_OK);
    // 60 whole days, 6 hours, 30 minutes and 15.5 seconds make 5207415.5, which a double holds
    // exactly, so plain equality will do.
    EXPECT_EQ(s, (31 + 29) * 86400.0 + 6 * 3600.0 + 30 * 60.0 + 15.5);

    int y = 0, mo = 0, d = 0, h = 0, mi = 0, wd = -1;
    double sec = 0;
    // The split starts from the same moment the difference was taken from; another origin would
    // give another date for the same seconds.
    ASSERT_EQ(ZSdateYmdhms(s, 2024, 1, 1, 0, 0, 0.0, &y, &mo, &d, &h, &mi, &sec, &wd), ZS_OK);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(mo, 3);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(mi, 30);
    EXPECT_EQ(sec, 15.5);
    // Weekdays count from Monday as 0, so Friday is 4.
    EXPECT_EQ(wd, 4);  // 1 March 2024 was a Friday

    EXPECT_EQ(ZSdateDiffSecs(2024, 1, 1, 0, 0, 0.0, 2023, 2, 29, 0, 0, 0.0, &s),
              ZS_ERR_INVALID_ARGUMENT);
}

TEST_F(SolverDates, ScalarTimesCountFromTheBaseDate) {
    double s = 0, h = 0;
    ASSERT_EQ(ZSdateScalarSec(1900, 1, 2, 0, 0, 0.0, &s), ZS_OK);
    EXPECT_EQ(s, 86400.0);
    // From here on the scalars count from 2000; TearDown restores 1900.
    ASSERT_EQ(ZSdateSetBaseDate(2000, 1, 1), ZS_OK);
    ASSERT_EQ(ZSdateScalarHour(2000, 1, 2, 12, 0, 0.0, &h), ZS_OK);
    EXPECT_EQ(h, 36.0);
    int y = 0, mo = 0, d = 0, hr = 0, mi = 0;
    double sec = 0;
    ASSERT_EQ(ZSdateScalarHourInverse(36.0, &y, &mo, &d, &hr, &mi, &sec), ZS_OK);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(hr, 12);
    // A moment before the base date is no error: one day earlier counts as -86400 seconds, and the
    // year and day calls below turn that back into 31 December 1999.
    ASSERT_EQ(ZSdateScalarSec(1999, 12, 31, 0, 0, 0.0, &s), ZS_OK);
    EXPECT_EQ(s, -86400.0);
    std::int32_t year = 0, day = 0;
    ASSERT_EQ(ZSdateYear(-86400.0, &year), ZS_OK);
    ASSERT_EQ(ZSdateDay(-86400.0, &day), ZS_OK);
    EXPECT_EQ(year, 1999);
    EXPECT_EQ(day, 31);
    double days = 0;
    ASSERT_EQ(ZSdateMakeDate(2000, 3, 1, &days), ZS_OK);
    // 31 days of January and 29 of February 2000.
    EXPECT_EQ(days, 60.0);
    EXPECT_EQ(ZSdateSetBaseDate(2000, 2, 30), ZS_ERR_INVALID_ARGUMENT);
}

TEST_F(SolverDates, WeekdaysAndTimeOfDay) {
    std::int32_t wd = -1;
    ASSERT_EQ(ZSdateDayOfWeek(2024, 1, 1, &wd), ZS_OK);
    EXPECT_EQ(wd, 0);  // Monday
    ASSERT_EQ(ZSdateDayOfWeek(2023, 12, 31, &wd), ZS_OK);
    EXPECT_EQ(wd, 6);
    double t = 0;
    ASSERT_EQ(ZSdateMakeTime(1, 2, 3.5, &t), ZS_OK);
    EXPECT_EQ(t, 3723.5);
    EXPECT_EQ(ZSdateMakeTime(1, 60, 0.0, &t), ZS_ERR_INVALID_ARGUMENT);
}

TEST_F(SolverDates, TodayIsAValidMomentAfterTheBase) {
    // The weekday and the seconds start at -1, outside their ranges, so an output left unset fails
    // the checks below.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, wd = -1;
    double sec = -1;
    ASSERT_EQ(ZSdateToday(&y, &mo, &d, &h, &mi, &sec, &wd), ZS_OK);
    EXPECT_EQ(ZSdateIsValidDate(y, mo, d), 1);
    EXPECT_EQ(ZSdateIsValidTime(h, mi, sec), 1);
    EXPECT_GE(wd, 0);
    EXPECT_LE(wd, 6);
    double now = 0;
    ASSERT_EQ(ZSdateNow(&now), ZS_OK);
    // Positive because SetUp put the base at 1900.
    EXPECT_GT(now, 0.0);
}

}  // namespace
