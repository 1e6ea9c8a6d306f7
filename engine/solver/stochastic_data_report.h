// Listings of a stochastic model's stages and declarations.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// The stage table of variables and rows; nothing when the model is not stochastic.
void SPSTAGELIST(std::int32_t* pool, KSMTYPE* state);
// The "STOCHASTIC PROGRAMMING DATA:" listing of tracing.
void SPDATAREPORT(std::int32_t* pool, KSMTYPE* state);
}
