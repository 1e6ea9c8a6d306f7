// Ranges of the solved model for the range report (VARRANGEA/B, ROWRANGEA/B).
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Status 0; 1 a block could not be allocated; 3 a query failed (ERRFILE the routine,
// ERRINT1 the code). The blocks stay allocated on success only.
void GETRANGES(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// Drops the ranges fetched so far: they belong to the solution they were computed for.
void RLSRANGES(KSMTYPE* state);
}
