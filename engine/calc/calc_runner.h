// Running compiled calc code at compile time.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// The status RUNCALC answers while this build has no calc executor; the compile driver
// reports it as an unsupported command rather than as a calc failure.
inline constexpr std::int32_t CALC_UNAVAILABLE = -152;

extern "C" {
// Runs CODEBLOCK words *first..*last as calc code; *status 0, or a calc status 1..148.
void RUNCALC(std::int32_t* pool, KSMTYPE* state, std::int32_t* first, std::int32_t* last,
             std::int32_t* status);
}
