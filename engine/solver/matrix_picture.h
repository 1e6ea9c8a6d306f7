// The matrix picture: the generated model's nonzero pattern as text, one character per
// coefficient telling its magnitude, optionally permuted to show its structure.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Fills the four int blocks (created or resized here, released by the caller) with the
// 0-based column order, row order, column position and row position of the loaded
// constraints. mode 1 a staircase close to lower triangular; other modes blocks with
// *requested blocks wanted (found: the blocks, the linking block not counted). Status 0
// done, 1 out of memory, 2 a library call failed (ERRINT1, ERRFILE), 3 no partition.
void GETPERM(std::int32_t* pool, KSMTYPE* state, std::int32_t* mode, std::int32_t* requested,
             std::int32_t* found, std::int32_t* colOrder, std::int32_t* rowOrder,
             std::int32_t* colPos, std::int32_t* rowPos, std::int32_t* status);
// The picture's column names (kind 1) or row names (kind 0), blanks removed, back to back
// in the char block `names`; ends[k] the position of name k's last character. Status 0
// done, above 0 out of memory.
void GETNOPT(std::int32_t* pool, KSMTYPE* state, std::int32_t* kind, std::int32_t* names,
             std::int32_t* ends, std::int32_t* count, std::int32_t* longest,
             std::int32_t* status);
// Writes the picture to the current output: mode 0 in generation order, else permuted by
// GETPERM with that mode and `option` blocks.
void DOPICTURE(std::int32_t* pool, KSMTYPE* state, std::int32_t* mode, std::int32_t* option);
// The magnitude character of a coefficient.
char PICLETTER(const double* value);
}
