// The last step of a compilation: no set may hold the same member twice.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// True (-1) when a duplicate member was found and message 315 shown; false (0) when every
// set is clean. flags bit 0 skips derived sets.
std::int32_t CHECKSETMEMBERS(std::int32_t* pool, KSMTYPE* state, std::int32_t* flags);
}
