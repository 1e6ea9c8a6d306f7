// Names, real numbers and unsigned integers read from a text, and the lookups that go
// with them. Positions are 1-based and name the last character already read (text
// position i is element i - 1); each routine starts after it and, on success, leaves it
// on the last character it read.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

inline constexpr std::int32_t NAMEWIDTH = 64;
inline constexpr std::int32_t MAXDIGITS = 128;
inline constexpr std::int32_t TEXTINTMAX = 2147483640;

// TXT2NM flags.
inline constexpr std::int32_t NUM_READ = 0;
inline constexpr std::int32_t NUM_NONE = 1;
inline constexpr std::int32_t NUM_CUT = 2;  // read, and cut to BOUNDLIMIT

extern "C" {
// A name (letter or "_" first, or a digit while DIGITNAMES = 1; then letters, digits and
// "_", upper-cased, at most 64) after blanks, comments and line markers. *length = 0 and
// *pos restored when there is none. `name` receives 64 blank-padded characters.
void ENKODE(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* pos,
            std::int32_t* end, std::int32_t* spare, char* name, std::int32_t* length);
// A real number (digits, point, exponent unless OLDSYNTAX >= 1); no sign. *flag NUM_READ,
// NUM_NONE or NUM_CUT (beyond BOUNDLIMIT; the value is BOUNDLIMIT).
void TXT2NM(KSMTYPE* state, const char* text, std::int32_t* pos, std::int32_t* end,
            std::int32_t* flag, double* value);
// TXT2NM with the exponent switch given (*noExponent > 0: no exponents) and the
// characters taken from `chars` instead of `text` when *fromChars != 0.
void TXT2NMX(KSMTYPE* state, const char* text, const char* chars, std::int32_t* pos,
             std::int32_t* end, std::int32_t* noExponent, std::int32_t* flag,
             std::int32_t* fromChars, double* value);
// An unsigned integer up to 2147483640 after blanks; a digit that would pass the limit
// is left unread. *flag 0 read, 1 none (position unchanged).
void TXT2INT(KSMTYPE* state, const char* text, std::int32_t* pos, std::int32_t* end,
             std::int32_t* flag, std::int32_t* value);
// Index of the last of n entries of w characters equal to key (a position where both
// hold a blank ends the comparison as equal); n + 1 when none, 1 when n < 1.
void FINDLISTNAME(const char* key, const char* list, std::int32_t* n, std::int32_t* w,
                  std::int32_t* index);
// The compiled expression (1..NUMEXP of EXPRTABLE) whose instruction range holds *p; 0
// when none.
std::int32_t FINDEXPR(std::int32_t* pool, KSMTYPE* state, std::int32_t* p);
}
