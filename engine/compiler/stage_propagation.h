// Stage propagation through the rows of the scalar model, for stochastic models whose
// declarations leave stages of variables or rows open.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Propagates stages between variables and rows until nothing changes; what stays open
// takes the last stage. Status 0 (also for a model that is not stochastic), 1 no memory.
void STAGEPROPAGATE(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// Row by row: each row takes the largest stage of its variables, and a row with exactly
// one variable without a stage hands it its stage. Status 0, 1 no memory, 2 rows remain
// whose stage cannot be settled.
void STAGEBYROWS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}
