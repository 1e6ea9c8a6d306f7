// Thread count of the engine's parallel regions, from the thread option.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// 0: the OpenMP default; -1: OMP_NUM_THREADS clamped to 1..32 (1 when unreadable);
// otherwise the option itself, at least 1; never more than the machine's cores.
std::int32_t GETNUMTHREADS(KSMTYPE* state);
}

// Sets a thread option above the machine's cores, or above what the system lets start, to
// what can run, and says so; the parameter table follows.
void limitThreadOption(KSMTYPE* state);
