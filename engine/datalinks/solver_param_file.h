// The file that receives the solver library's parameters.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// An empty name (length 0 or a NUL first) clears the setting; otherwise the file must be
// creatable for writing. Returns -1 (true) when set or cleared, 0 when the file cannot be
// created, leaving the setting unchanged.
std::int32_t SETPARFILE(KSMTYPE* state, const char* name, std::int32_t* length);
}
