// Values and set members read from a plain-text data file, or from the console, for the
// data sections and the calc statements that take text input.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Source code of the console input statement; any other code reads the named file.
inline constexpr std::int32_t TEXTSOURCE_CONSOLE = 335;
// The source code the compiler passes for @TEXT / @FILE input of a data section.
inline constexpr std::int32_t TEXTSOURCE_DATA = 324;
// Expected count when the number of values is open.
inline constexpr std::int32_t TEXTCOUNT_UNKNOWN = 2147483640;
// End-marker mode that stops the read where the marker text is met.
inline constexpr std::int32_t TEXTEND_MARKER = 2;

// READTEXTFILE statuses.
inline constexpr std::int32_t TEXT_DONE = 0;
inline constexpr std::int32_t TEXT_NOFILE = 1;  // ERRFILE holds the name
inline constexpr std::int32_t TEXT_READERROR = 2;
inline constexpr std::int32_t TEXT_MISSING = 3;  // a number or name was expected
inline constexpr std::int32_t TEXT_COUNT = 4;    // ERRINT1 count read, ERRINT2 expected
inline constexpr std::int32_t TEXT_TOOMANY = 5;
inline constexpr std::int32_t TEXT_NOROOM = 6;

extern "C" {
// Reads values dealt round-robin to *width columns whose kinds are in the int32 block
// *kindBlk (0 a token dropped, 4 or 5 a member name, else a number). `source` is the
// file name (or the console prompt), NUL- or blank-ended within 800 characters; *objBlk
// is carried for the caller. Numbers come back in a new double block *numBlk, names in a
// new 64-character name block *nameBlk, each cut to its count.
void READTEXTFILE(std::int32_t* pool, KSMTYPE* state, std::int32_t* sourceCode, const char* source,
                  std::int32_t* width, std::int32_t* expected, std::int32_t* objBlk,
                  std::int32_t* kindBlk, std::int32_t* endMode, const char* endMarker,
                  std::int32_t* lineLimit, std::int32_t* numBlk, std::int32_t* nameBlk,
                  std::int32_t* numCount, std::int32_t* nameCount, std::int32_t* skipped,
                  std::int32_t* status);
}
