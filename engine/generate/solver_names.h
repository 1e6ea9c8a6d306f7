// Names of the solver model: title, columns, objective and rows.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// mode 1: generated names (C.., R.., ROBJ), else the model's names. Status 0; 1 no pool
// memory; 2 a library call failed (ERRFILE the routine, ERRINT1 the code).
void LOADNAMES(std::int32_t* pool, KSMTYPE* state, const std::int32_t* mode,
               std::int32_t* status);
}
