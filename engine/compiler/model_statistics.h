// The model statistics block of the solution report.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
void LINEARSTATS(std::int32_t* pool, KSMTYPE* state, OUTCHANNEL* channel);
// The loaded model's counts; all 0 when the solver library cannot be asked.
void GETMODELDIMS(KSMTYPE* state, std::int32_t* variables, std::int32_t* nlvariables,
                  std::int32_t* integers, std::int32_t* constraints,
                  std::int32_t* nlconstraints, std::int32_t* posdconstraints,
                  std::int32_t* nonzeros, std::int32_t* nlnonzeros);
}
