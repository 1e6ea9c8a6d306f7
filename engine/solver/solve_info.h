// The solve-progress record and values that the front end's status window reads.
#pragma once

#include "engine/core/ksmtype.h"

// Lines of the progress log between two headers.
inline constexpr std::int32_t kProgressLogPage = 21;
// The progress log's clock, in seconds.
double progressLogClock();

extern "C" {
// Clears the progress of the last solve before a new one.
void RESETSOLVEINFO(KSMTYPE* state);
// Clears every interrupt request of the last solve.
void RESETINTERRUPT(KSMTYPE* state);
// One line of the solve's progress log on the screen, at most every ten seconds, and its
// final line when `last` is nonzero. The log is kept when the status window is off.
void STATUSREPORT(KSMTYPE* state, const std::int32_t* last);
}
