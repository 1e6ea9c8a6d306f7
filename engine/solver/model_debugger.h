// Why a model has no solution: the rows and bounds that make it infeasible, or the
// variables that make it unbounded, found by the solver library and listed as model text.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Generates and, when needed, solves the model (the listed submodels, none: all of it),
// then reports the irreducible set. *mode bit 0: called from a running session (front end
// or calc section): the run's timers are kept, the status window is left as it is, and the
// solves print at least terse output.
void DODEBUG(std::int32_t* pool, KSMTYPE* state, const std::int32_t* mode,
             const std::int32_t* nsub, std::int32_t* subs);
// The engine row of library row *row (0-based); -1 without a row order.
std::int32_t MAPAPIROW(std::int32_t* pool, KSMTYPE* state, const std::int32_t* row);
// The variable of library column *column (0-based); 0 when there is none.
std::int32_t MAPAPICOL(std::int32_t* pool, KSMTYPE* state, const std::int32_t* column);
}
