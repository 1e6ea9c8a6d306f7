// Taking the compiled and the generated model apart. The model text and the pool itself
// are left alone.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Releases the generated model: its counts, name tables, read-back blocks and the three
// text snapshots.
void RLSGENERATED(std::int32_t* pool, KSMTYPE* state);
// Releases the generated and the compiled model and leaves an empty instruction-code
// block of 1000 words (error 142 when it cannot be made).
void RLSCOMPANDGEN(std::int32_t* pool, KSMTYPE* state);
}

// Puts the compile state back to that of an empty model; *status 0, or the status of the
// first allocation that failed (the reset stops there).
void RLSMODEL(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// Releases the per-set blocks the set tables hold.
void RLSSETBLKS(std::int32_t* pool, KSMTYPE* state);
// Resets the generation state and releases the stochastic-model tables.
void RLSSPDATA(KSMTYPE* state);
