// Hands the stochastic declarations of a generated model to the solver library.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// After the core model is loaded: stages, random parameters, distributions, correlations,
// chance-constrained sets and sample sizes. False after a message.
bool loadStochasticData(std::int32_t* pool, KSMTYPE* state);

// The library's distribution type of a parametric distribution code; 0 when it has none.
std::int32_t spLibraryDistribution(std::int32_t code);
