// The store of the K best integer solutions that a K-best solve found.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Appends the current solution; *status is SETBLK's status when the store cannot grow
// (the count is then unchanged), else 0.
void SAVEMULTISOL(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// Makes stored solution *k current; *status 2 when k is not stored, SETBLK's status when
// a solution vector cannot be sized, else 0.
void RESTOREMULTISOL(std::int32_t* pool, KSMTYPE* state, std::int32_t* k, std::int32_t* status);
// values[1..count] (values[0..count-1] from C): the stored objective values.
void GETMULTIMIPOBJVALS(std::int32_t* pool, KSMTYPE* state, double* values);
// The named scalar variable's value in each stored solution; -1 when the name is one,
// else 0 and nothing written.
std::int32_t GETMULTIMIPTRADEOFFS(std::int32_t* pool, KSMTYPE* state, const char* name,
                                  std::int32_t* nameLen, double* values);
// Releases the store's blocks and empties it.
void RLSMULTISOL(KSMTYPE* state);
}
