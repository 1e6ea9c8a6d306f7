// The generated model written to model files through the solver library.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Kinds of WRITESMPS.
inline constexpr std::int32_t EXPORT_MPS = 1;  // MPS, SMPS for a stochastic model
inline constexpr std::int32_t EXPORT_MPI = 2;  // MPI, SMPI for a stochastic model
inline constexpr std::int32_t EXPORT_UNAVAILABLE = 3;  // a kind the library does not write

extern "C" {
// Writes the model loaded in the solver library under `name` (NUL-terminated; the length
// argument is not read). Every failure prints its message and writes no further file.
void WRITESMPS(std::int32_t* pool, KSMTYPE* state, const char* name, const std::int32_t* length,
               const std::int32_t* kind);
}
