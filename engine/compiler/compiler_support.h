// Small routines the statement compiler calls while it emits code and builds its tables,
// some also used by the lister, the interpreters and the data readers.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Appends *n characters to CODEBLOCK as an inline text: the count, then four characters
// to a word.
void PUTINLINESTR(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* n);
// Copy *n bytes first to last; nothing for *n <= 0.
void COPYCHARS(std::int32_t* n, const char* source, char* destination);
void COPYBYTES(std::int32_t* n, const void* source, void* destination);
// True (-1) when the characters after *position in SYMBUFF, blanks skipped and upper-
// cased, spell token *k; the position is not moved.
std::int32_t MATCHTOKEN(KSMTYPE* state, std::int32_t* k, std::int32_t* position);
// Appends to INDEXSETLIST the parents of each of the *count sets (a primitive set stands
// for itself) and adds their number to *dimension. Status 0, or 1 when the list cannot
// grow.
void ADDINDEXSETS(std::int32_t* pool, KSMTYPE* state, std::int32_t* count,
                  const std::int32_t* sets, std::int32_t* dimension, std::int32_t* status);
// Closes an output request made of words 1..*n of int32 block *h.
void ADDOUTREQ(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* n,
               std::int32_t* status);
// Appends the destination of a text output (file name and mode from the *nargs NUL-
// terminated texts of character block *h) and closes the request. Status 0; 1 when a
// table cannot grow; 2 when the arguments are not a file name and a one-letter mode.
void ADDOUTFILE(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* nargs,
                std::int32_t* status);
// True (-1) when *x is within 1e-8 of the whole number *k it truncates to; *k untouched
// when |*x| > 2147483640.
std::int32_t GETWHOLENUM(const double* x, std::int32_t* k);
// Drops the blank names from a block of *n 64-character names; status 1 (nothing
// changed) when the new block cannot be made.
void PACKNAMES(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* n,
               std::int32_t* status);
// Records that set *s is used by the newest submodel (*insub > 0) or by the statements
// outside submodels. *status is written only when a flag block is made or grown.
void MARKSUBMSET(std::int32_t* pool, KSMTYPE* state, std::int32_t* insub, std::int32_t* s,
                 std::int32_t* status);
// Looks back through the compiler's pending (value, kind) entries for one of the codes.
std::int32_t SCANFORCODES(KSMTYPE* state, std::int32_t* n, const std::int32_t* values,
                          const std::int32_t* kinds, std::int32_t* c1, std::int32_t* lo,
                          std::int32_t* c3, std::int32_t* c4, std::int32_t* c5, std::int32_t* c6,
                          std::int32_t* c7, std::int32_t* c8, std::int32_t* c9);
}
