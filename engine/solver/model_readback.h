// The model read back from the solver library into engine blocks.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Releases the blocks of the read-back model.
void RLSREADBACK(std::int32_t* pool, KSMTYPE* state);
}
