// Structure checks of stochastic and chance-constrained models.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Status 0 when the structure is sound; otherwise the number of the failed check, after
// its message has been shown.
void CHKBLOCKS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}
