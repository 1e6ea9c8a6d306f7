// Routines the generator calls around the structural analysis and the load.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Closes the gap between the named scalars and the attribute elements in the variable
// blocks, moves the variable indexes kept elsewhere, trims the blocks.
void SLIDEVECTORS(std::int32_t* pool, KSMTYPE* state);
// Default bounds of variable *v.
void INITVARBNDS(std::int32_t* pool, KSMTYPE* state, std::int32_t* v);
// SOSBEGIN, SOSMEMBERCOL, SOSTYPEBYTES for the library. Status 0; 1 no memory; 2 a
// member was fixed; 3 a cardinality set without cardinality; 4 bad bounds of a member.
void BUILDSOSARRAYS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// ALLDIFFSIZE, ALLDIFFSTART, ALLDIFFCOLS for the library. Status 0; 1 no memory.
void BUILDALLDIFFARRAYS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}

// The number of variable sets (@SOS1..@SOS3, @CARD) declared by the model.
std::int32_t sosSetCount(const KSMTYPE* state);
