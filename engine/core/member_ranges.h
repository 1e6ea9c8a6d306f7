// Member ranges of primitive set lists: letters (A..F), weekdays (MON..FRI), months
// (NOV..FEB), months with a year (JAN2020..DEC2021) and numbered names (X1..X10).
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// RANGESIZE answers beside a size.
inline constexpr std::int32_t RANGE_NONE = -1;     // the two texts do not form a range
inline constexpr std::int32_t RANGE_TOOLARGE = -2; // a range whose expansion passes 2^31 bytes

// Statuses of ADDRANGEMEMBERS.
inline constexpr std::int32_t ADDRANGE_DONE = 0;
inline constexpr std::int32_t ADDRANGE_INVALID = 1;
inline constexpr std::int32_t ADDRANGE_NOMEMORY = 2;
inline constexpr std::int32_t ADDRANGE_TOOMANY = 3;

// Members of the range first..last (texts as RANGESIZE takes them), -1 when they form none.
std::int64_t rangeMemberCount(char* first, char* last);

extern "C" {
// Bytes the expansion of first..last needs (NUL-terminated texts, upper-cased in place),
// or RANGE_NONE / RANGE_TOOLARGE.
std::int32_t RANGESIZE(char* first, char* last);
// Writes the members of an accepted range into out as NUL-terminated texts one after
// another; returns their number.
std::int32_t RANGEEXPAND(char* first, char* last, char* out);
std::int32_t WEEKDAYINDEX(const char* text);
std::int32_t MONTHINDEX(const char* text);
// n in decimal, left-padded with "0" to 4 digits at least, NUL-terminated (room of 12).
void YEARTEXT4(std::int32_t* n, char* out);
// Adds the members of the range start..end to set q. start has startlen characters
// (startlen <= 0: the set's first stored member); end holds endlen characters, or names a
// scalar whose value is known, which then ends a numeric range; r = members of q already
// stored (0 or 1, that one being the range's first). Both texts are only read. Status as
// ADDRANGE_*.
void ADDRANGEMEMBERS(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* r,
                     const char* start, std::int32_t* startlen, char* end,
                     std::int32_t* endlen, std::int32_t* status);
}
