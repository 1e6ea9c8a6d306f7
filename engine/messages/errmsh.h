// The error-message printer: every numbered failure the user must see goes through ERRMSH.
// Fill the message argument fields of the state block (ERRINT1.., ERRREAL1.., ERRTEXT,
// ERRFILE) first; ERRMSH only reads them.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
void ERRMSH(std::int32_t* pool, KSMTYPE* state, std::int32_t* errnum);
}
