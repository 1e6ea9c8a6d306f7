// Commands that each run one action of the solve session: the matrix picture, the vector
// model and the model files written through the solver library. They sit above the
// session, so that what the session calls never calls back into it.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// The PICTURE command: plain, "L" (staircase) or "B [n]" (n blocks). SOLVER's result.
std::int32_t PICTURECMD(std::int32_t* pool, KSMTYPE* state);
// The VECTOR command: SOLVER action 14; error 61 and the rest of the line dropped when it
// did not write the text.
std::int32_t VECTORCMD(std::int32_t* pool, KSMTYPE* state);
// SMPS, SMPI, SLPF: the file name from the command line (nothing when none is given), then
// the solve session's action *action. Returns the session's result (0 when nothing ran).
std::int32_t CMDWRITEMODEL(std::int32_t* pool, KSMTYPE* state, const std::int32_t* action);
}
