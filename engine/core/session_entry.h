// The scripted session entry: one whole engine session per call, with its own pool.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Runs one session on a state block prepared by INIT. Returns 1 when the session ran
// and ended, 0 when no memory pool could be allocated.
std::int32_t KESMO(KSMTYPE* state, std::int64_t* envHandle);
}

// Pool size in 4-byte words that a session of `requestWords` words gets, given a probe
// `canAllocate(words)` that tells whether that many words can be obtained; 0 when not
// even the smallest pool can be had.
std::int64_t choosePoolWords(std::int64_t requestWords, bool (*canAllocate)(std::int64_t words));
