// Running compiled calc code: calc sections and compile-time data statements, and the
// stored procedures that numeric functions evaluate.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// A status RUNCALC never gives in this build; the compile driver still tells it apart.
inline constexpr std::int32_t CALC_UNAVAILABLE = -152;

extern "C" {
// Runs CODEBLOCK words *first..*last as calc code; *status 0, or the run's error number,
// which COMPERR turns into a message. The message arguments stand in the state block.
void RUNCALC(std::int32_t* pool, KSMTYPE* state, std::int32_t* first, std::int32_t* last,
             std::int32_t* status);
// Runs stored procedure *procedure the same way, on the procedure code block.
void RUNPROC(std::int32_t* pool, KSMTYPE* state, std::int32_t* procedure, std::int32_t* status);
}
