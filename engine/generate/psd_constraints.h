// Positive semi-definite matrix constraints appended to the scalar-model store.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// 0 not a square two-dimensional set; 1 dense; 2 lower triangle; 3 upper triangle.
std::int32_t CLASSIFYMATRIXSET(std::int32_t* pool, KSMTYPE* state, const std::int32_t* set);
// Status 0; 1 out of memory; 2 a matrix of no known layout or an element that is no
// column of the scalar model.
void ADDPOSDROWS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}
