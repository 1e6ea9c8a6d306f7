// Reports of a solved stochastic model written after its stage-0 solution.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

inline constexpr std::int32_t SPDISTTEXT_ROOM = 800;

extern "C" {
// The report of every scenario (when SPSCEN asks for them); *status 0, or the first
// failure of a scenario (1 memory, 2 library, 3 row evaluation, 4 interrupted).
void SPSCENREPORTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* all, const char* selection,
                   std::int32_t* selectionLen, std::int32_t* status);
// Which stage each random variable, variable and row belongs to (multistage models only).
void SPSTAGEREPORT(std::int32_t* pool, KSMTYPE* state);
// Per chance-constrained set: its violated scenarios, actual and target probability and
// member rows; flushes the output.
void SPCCPREPORT(std::int32_t* pool, KSMTYPE* state);
// Sample mean, standard deviation and distribution of each random variable.
void SPRANDVARREPORT(std::int32_t* pool, KSMTYPE* state);
// The statistics-and-distribution text of random variable *k (1-based); text must hold
// SPDISTTEXT_ROOM characters, *length gets the length written.
void SPDISTTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* k, char* text, std::int32_t* length);
void SPSCENARIOREPORT(std::int32_t* pool, KSMTYPE* state, std::int32_t* scenario, std::int32_t* all,
                      const char* selection, std::int32_t* selectionLen, std::int32_t* status);
}
