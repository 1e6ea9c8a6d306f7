// The solve-progress record and values that the front end's status window reads.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

enum class SolveStatus : std::int32_t {
    Unknown0 = 0,
    Optimal = 1,
    BasicOpt = 2,
    Infeasible = 3,
    Unbounded = 4,
    Feasible = 5,
    InfOrUnb = 6,
    NearOpt = 7,
    LocalOpt = 8,
    LocalInfeas = 9,
    Cutoff = 10,
    NumErr = 11,
    Unknown = 12,
    Unloaded = 13,
    Loaded = 14,
};

inline constexpr std::int32_t statusCode(SolveStatus s) { return static_cast<std::int32_t>(s); }

// The ten-character, right-aligned name of a status code 0..14 ("   UNKNOWN" outside).
std::string_view STATUSNAMES(std::int32_t code);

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
