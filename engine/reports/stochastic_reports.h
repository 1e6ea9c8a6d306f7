// Reports of a solved stochastic model written after its stage-0 solution.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Slack of row *row at the current variable values; -1e307 and *status 1 when the row
// cannot be evaluated.
double SPROWSLACK(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, std::int32_t* status);
// The report of every scenario (when SPSCEN asks for them); *status 0, or the first
// failure of a scenario (1 memory, 2 library, 3 row evaluation, 4 interrupted).
void SPSCENREPORTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* all, const char* selection,
                   std::int32_t* selectionLen, std::int32_t* status);
void SPSCENARIOREPORT(std::int32_t* pool, KSMTYPE* state, std::int32_t* scenario, std::int32_t* all,
                      const char* selection, std::int32_t* selectionLen, std::int32_t* status);
}
