// The scalar-model store of a generated model, as far as the rest of the engine resets it.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Empties the scalar-model store: counts to 0, its arrays released.
void RLSSCALARINS(std::int32_t* pool, KSMTYPE* state);
// Frees the row-property pair list of the generated model.
void FREECONPROP(KSMTYPE* state);
}
