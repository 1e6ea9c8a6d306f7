// The compile-and-generate step run before every solve.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// True (-1) when a usable scalar model is in place afterwards; *skipped -1 when nothing
// changed and generation was skipped. Bit 0 of *compiled: the model is compiled already.
std::int32_t GENMODEL(std::int32_t* pool, KSMTYPE* state, std::int32_t* nsub,
                      std::int32_t* subs, std::int32_t* compiled, std::int32_t* skipped,
                      std::int32_t* mode);
}
