// The fixed-variable report, the STATS action and the report-availability test.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
void FIXVARREPORT(std::int32_t* pool, KSMTYPE* state);
void SHOWSTATS(std::int32_t* pool, KSMTYPE* state);
// *answer -1 when a report of the current solution is sound, else 0.
void TSTOPT(std::int32_t* pool, KSMTYPE* state, std::int32_t* answer);
// -1 when the solver model has no rows, variables and nonzeros; *status 1 when the query
// fails (library code in ERRINT1).
std::int32_t DIMSZERO(KSMTYPE* state, std::int32_t* status);
}
