// Copying the engine's options into the solver library before it generates or solves.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Writes every mapped option to the environment and to the current model.
void SETSOLVERPARAMS(KSMTYPE* state);
// Writes the iteration limit and the remaining run time; bit 0 of *flags lifts both.
void SETSOLVERLIMITS(KSMTYPE* state, std::int32_t* flags);
// Reports *code as error 191 when it is positive and nothing was reported yet this run.
void ZSERRMSG(std::int32_t* pool, KSMTYPE* state, std::int32_t* code, std::int32_t* reported);
}

// The library code a PRBLVL value maps to.
std::int32_t probingCode(std::int32_t level);
// The multistart count for the generated model's size and options.
std::int32_t multistartCount(const KSMTYPE* state);
