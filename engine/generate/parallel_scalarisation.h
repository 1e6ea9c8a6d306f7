// The whole-model scalarisation with the rows spread over threads.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Status 0; 6 no memory; 9, 10, 11 interrupted; or the status of the first failing row.
void SCALARIZEMODEL_P(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}
