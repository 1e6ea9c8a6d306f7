// The model generator: from a compiled model to the scalar model in the solver library.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// True (-1) when the model is generated and loaded; false (0) after one message.
// *nsub < 0: no set is computed up front; subs(1..nsub) are submodel numbers.
std::int32_t MODELGEN(std::int32_t* pool, KSMTYPE* state, std::int32_t* nsub,
                      std::int32_t* subs);
// Shows the message(s) for structural analyser status *nerr.
void STRUCKMSG(std::int32_t* pool, KSMTYPE* state, std::int32_t* nerr);
}

// The message number for structural analyser status nerr.
std::int32_t struckMessage(std::int32_t nerr);
