// The ALT command that edits lines of the model text, and small value and character
// routines of the reports.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

// The ALT command: a line range, then "'Old string'New string'".
void ALTERCMD(std::int32_t* pool, KSMTYPE* state);
// Rewrites the line of *lineLen characters at text position *lineStart (1-based),
// replacing every case-blind match of the old string by the new one as typed. *changes
// counts the replacements; *overflow is set (and the rewrite stops) when the result would
// pass *resultCap characters.
void ALTERLINE(const char* oldText, std::int32_t* oldLen, const char* newText,
               std::int32_t* newLen, const char* text, std::int32_t* lineStart,
               std::int32_t* lineLen, char* result, std::int32_t* resultCap,
               std::int32_t* resultLen, std::int32_t* changes, std::int32_t* overflow);
// Inserts the text as line *line, moving the later lines down: status 0 done, 2 the line
// table cannot take another line, 3 the text cannot grow.
void INSERTLINE(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* length,
                std::int32_t* line, std::int32_t* status);
// When the command line's next character is *delimiter, the text up to the next one (as
// typed) and its length; *length -1 when the line ends first, 0 with no delimiter there.
void DELIMTEXT(KSMTYPE* state, char* text, const char* delimiter, std::int32_t* length);
// One line of ALT without the listing: status 4 line out of range, 3 the rewritten line
// overflows or cannot be inserted, 2 it would be empty, else 0.
void ALTERONELINE(std::int32_t* pool, KSMTYPE* state, std::int32_t* line, const char* oldText,
                  std::int32_t* oldLen, const char* newText, std::int32_t* newLen,
                  std::int32_t* changes, std::int32_t* status);

// 0 for a value whose magnitude is not above the output zero tolerance CUTOFF.
void ZEROTOL(KSMTYPE* state, double* value);
// -1 when the name matches one of the blank-separated patterns (case-blind, each with at
// most one "*"), or when there are none; else 0.
void NAMEINLIST(std::string_view patterns, std::string_view name, std::int32_t* result);
char UPCASE2(char c);
char UPCASE3(char c);
// Moves the trailing blanks of a field of *width characters to its front.
void RJUST(char* field, std::int32_t* width);
