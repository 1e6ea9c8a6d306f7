// Growth of the model's parallel block families: the per-set tables (SETTABLES), the
// variable tables and the row tables, plus the capacity rules of growing arrays.
// Statuses are 0 when every resize of a family succeeded, else the SETBLK status.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Largest int32 multiple of 8: the capacity limit of growing arrays and the mark of an
// unset variable or row entry.
inline constexpr std::int32_t GROWLIMIT = 2147483640;
// Per-set tables grow by this many sets at a time.
inline constexpr std::int32_t SETSLOTSTEP = 32;

extern "C" {
void ADDSETSLOTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
void ADDVARSLOTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* request,
                 std::int32_t* status);
void ALLOCVARBLKS(std::int32_t* pool, KSMTYPE* state, std::int32_t* n, std::int32_t* status);
void ADDROWSLOTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* request,
                 std::int32_t* status);
void ALLOCROWBLKS(std::int32_t* pool, KSMTYPE* state, std::int32_t* n, std::int32_t* status);
void FIXVARLAYOUT(std::int32_t* pool, KSMTYPE* state, std::int32_t* request,
                  std::int32_t* status);
// True (-1) when the grown capacity covers the need, else false (0).
std::int32_t GROWCAP(std::int32_t* capacity, std::int32_t* need);
void DOUBLECAP(std::int32_t* capacity);
void PUTI4AT(std::int32_t* array, std::int32_t* i, std::int32_t* value);
void GETI4AT(std::int32_t* array, std::int32_t* i, std::int32_t* value);
}

// Forgets (without releasing) every handle and count of the three families, for a pool
// reset that drops all blocks at once.
void forgetModelArrayBlocks(KSMTYPE* state);

// Rebuilds the variable tables with `request` more entries so that every set's attribute
// variables are contiguous again, whether or not attributes have grown; GROWNCOUNT is
// cleared on success. On failure (status non-zero) the old tables are kept unchanged.
std::int32_t rebuildVarLayout(std::int32_t* pool, KSMTYPE* state, std::int32_t request);
