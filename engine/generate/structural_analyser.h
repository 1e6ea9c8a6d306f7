// The structural analyser: generates the rows by symbolic execution of the model
// expressions and substitutes variables fixed by equality rows out.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Status 0 success; 41 success with non-unique roots; else a failure code.
void STRUCK_P(std::int32_t* pool, KSMTYPE* state, std::int32_t* nsub, std::int32_t* sublist,
              std::int32_t* other, std::int32_t* status);
}
