// A set's members as one text, and a set's size for callers that count an empty set as 1.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Writes every member name of set q, each followed by the separator character, and a NUL
// into character block h (created when h is 0); len = characters including the NUL.
// Status 0, 1 the block could not grow, 2 q is not a set.
void STREAMSET(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, const char* separator,
               std::int32_t* h, std::int32_t* len, std::int32_t* status);
// Members of set q, at least 1; 0 when q is not a set.
std::int32_t SETLEN1(std::int32_t* pool, KSMTYPE* state, std::int32_t* q);
}
