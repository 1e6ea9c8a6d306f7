// Error 191 for a solver library routine that returned a nonzero code.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

// Keeps the code and the routine's name for the message, then shows it.
void reportLibraryFailure(std::int32_t* pool, KSMTYPE* state, std::int32_t code,
                          std::string_view routine);
