// Debug listings of the scalar-model store on the current output channel.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
void DUMPSCALARMODEL(std::int32_t* pool, KSMTYPE* state);
// Words start + 1 .. start + count of SCINSTR (start 0-based), one line per instruction.
void DUMPSCALARINS(std::int32_t* pool, KSMTYPE* state, const std::int32_t* start,
                   const std::int32_t* count);
void DUMPSCALARROWS(std::int32_t* pool, KSMTYPE* state);
}
