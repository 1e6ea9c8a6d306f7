// The run timer, the clock and the engine's scalar times: seconds from 00:00:00 on
// 1 January of the base year (working copy of BASEYR).
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// An invalid date or time: -1.0E30 in single precision, widened.
inline constexpr double BADTIME = static_cast<double>(-1.0e30f);

extern "C" {
// Local time of day in hundredths of a second, and in seconds.
void CLOCKHS(std::int32_t* hundredths);
void CLOCKSEC(double* seconds);
// Today's day number (1 March 1800 = day 1).
void TODAYNUM(std::int32_t* dayNumber);
// Day number and weekday (1 = Monday .. 7 = Sunday) of a date from 1800 on; day number 0
// (weekday untouched) for an invalid date.
void DAYNUMBER(std::int32_t* day, std::int32_t* month, std::int32_t* year,
               std::int32_t* dayNumber, std::int32_t* weekday);
// The date of a day number; year 0 (and day and month 0) for a day number below 1.
void DAYNUM2DATE(std::int32_t* dayNumber, std::int32_t* day, std::int32_t* month,
                 std::int32_t* year);
// The current scalar time; BADTIME when it cannot be had.
double TIMENOW(KSMTYPE* state);
// Scalar time of a moment; -1 when valid, 0 (and BADTIME) when not.
std::int32_t YMDHMS2STM(KSMTYPE* state, std::int32_t* year, std::int32_t* month,
                        std::int32_t* day, std::int32_t* hour, std::int32_t* minute,
                        double* seconds, double* scalarTime);
// Splits a scalar time; weekday 1 = Monday .. 7 = Sunday. -1 when done, 0 when refused.
std::int32_t STM2DMY(KSMTYPE* state, double* scalarTime, std::int32_t* year,
                     std::int32_t* month, std::int32_t* day, std::int32_t* hour,
                     std::int32_t* minute, double* seconds, std::int32_t* weekday);
// Rounds the seconds to 5 decimals and carries into minutes, hours, days, months, years.
void TIMECARRY(std::int32_t* year, std::int32_t* month, std::int32_t* day, std::int32_t* hour,
               std::int32_t* minute, double* seconds);
// The run timer RUNTIMER (start, end, elapsed; -1 = not set).
void TIMERSTART(KSMTYPE* state);
void TIMERSTOP(KSMTYPE* state);
void TIMERRESET(KSMTYPE* state);
void TIMERINIT(KSMTYPE* state);
}
