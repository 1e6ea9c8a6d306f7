// Model information beyond rows and columns handed to the solver library: a starting
// point, branching priorities and the user's block structure.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Passes the current variable values as a starting point in the form IPSTRT chooses;
// *status 1 when the work arrays cannot be had, else 0 (also when the library refused).
void PASSSTART(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// Passes the branching priorities; *status 1 no memory, 2 library failure, else untouched
// without priorities and 0 after passing them.
void LOADPRIORITIES(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// Passes the block of each row (@BLOCKROW; 0 for rows without one) with every column in
// block 0, and keeps the block count (largest block + 1) in BLOCKCOUNT; *status 2 when a
// library call failed (ERRINT1 and ERRFILE set for error 191), else 0.
void LOADBLOCKS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}
