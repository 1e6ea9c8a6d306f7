// Thread count of the engine's parallel regions, from the thread option.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// 0: the OpenMP default; -1: OMP_NUM_THREADS clamped to 1..32 (1 when unreadable);
// otherwise the option itself, at least 1.
std::int32_t GETNUMTHREADS(KSMTYPE* state);
}
