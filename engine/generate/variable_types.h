// Type characters and bounds of the scalar model's columns (SCVARTYPE, SCLOWER, SCUPPER),
// with one dummy column after the model's own, and the integer and binary counts.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Status 0, 2 when an array cannot be allocated. The _P form splits the columns over
// threads when there are more than 100.
void BUILDVTYPEARRAY(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
void BUILDVTYPEARRAY_P(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}
