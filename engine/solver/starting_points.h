// Model information beyond rows and columns handed to the solver library: a starting
// point and branching priorities.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Passes the current variable values as a starting point in the form IPSTRT chooses;
// *status 1 when the work arrays cannot be had, else 0 (also when the library refused).
void PASSSTART(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// Passes the branching priorities; *status 1 no memory, 2 library failure, else untouched
// without priorities and 0 after passing them.
void LOADPRIORITIES(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}
