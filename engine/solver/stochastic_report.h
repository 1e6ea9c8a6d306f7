// Scenario results of a solved stochastic model, brought into the engine's solution vectors.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Slack of row *row at the current variable values; -1e307 and *status 1 when the row
// cannot be evaluated.
double SPROWSLACK(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, std::int32_t* status);
// Loads scenario *scenario (1-based) into the solution vectors: *avail 0 complete, 1 the
// outcomes missing, 2 the values missing, 3 nothing. *status 0, 1 no memory, 2 a library
// query failed, 3 a row failed to evaluate (its index in ERRINT1).
void SPGETSCENSOL(std::int32_t* pool, KSMTYPE* state, std::int32_t* scenario,
                  std::int32_t* avail, std::int32_t* status);
// After a stochastic solve: the scenario count and the expected objective; the solution
// vectors hold scenario 1 again afterwards.
void SPSTORERESULTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}
