// The single values an output statement can send to a link: @STATUS(), @ITERS(), @TIME(),
// @OBJBND() and @VERSION().
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

namespace linkvalues {
// The value of output code -1 (solution status), -2 (iterations), -3 (run time in
// seconds), -4 (objective) or -5 (the engine's version number).
double single(KSMTYPE* state, std::int32_t code);
}  // namespace linkvalues
