// Models the solver library derives from the generated one (a scenario and the
// deterministic equivalent of a stochastic program, the dual of a linear program), shown as
// model text. Each leaves the solver model, its handle and the model text as it found them;
// failures are engine messages.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// *scenario counts from 1.
void GENSCENARIO(std::int32_t* pool, KSMTYPE* state, const std::int32_t* scenario);
void GENDETEQ(std::int32_t* pool, KSMTYPE* state);
void GENDUALMODEL(std::int32_t* pool, KSMTYPE* state);
}
