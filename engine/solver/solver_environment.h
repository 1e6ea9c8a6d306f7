// The link to the solver library: the environment, the progress callbacks the library
// calls while it generates or solves, and the status of the last solve.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"
#include "engine/solver/solve_info.h"

// Status codes of SOLSTATUS (and word 1 of the progress record).

extern "C" {
// A fresh environment (the model handle is cleared); 1 done, 0 when creation failed.
std::int32_t CREATEZUMRA(KSMTYPE* state);
// Deletes the environment; 1 when the library deleted one, else 0.
std::int32_t DELETEZUMRA(KSMTYPE* state);

// Library callbacks (by value, user data = the state block); nonzero asks to stop.
std::int32_t SOLVECALLBACK(std::uint64_t model, std::int32_t location, void* userData);
// The work of the callable build's MIPNEWSOLUTION: the library's new incumbent, read in its
// callback, is kept (MIPSTORE). The stop request for the solver: -1 once the run is
// interrupted, else the caller's last answer to the progress report.
std::int32_t storeIncumbent(std::uint64_t model, std::int32_t location, KSMTYPE* state);
// Keeps a new integer incumbent: its objective, and its *count column values in the value
// slots of the model variables the columns stand for, so that what is read during the
// solve sees it.
void MIPSTORE(std::int32_t* pool, KSMTYPE* state, const double* objective, const double* primal,
              const std::int32_t* count);
std::int32_t SPGENCALLBACK(std::uint64_t model, std::int32_t location, void* userData);
std::int32_t INTERRUPTCB(std::uint64_t model, std::int32_t location, void* userData);
std::int32_t INTERRUPTCB2(std::uint64_t model, std::int32_t location, void* userData);

// Hands the progress record and its values to the front end's status window.
void POSTSOLVESTATUS(KSMTYPE* state);
// Reads the final status and values after a solve and posts them once.
void GETSOLVESTATUS(KSMTYPE* state);
// Reads and maps the status of the last solve; the library's error code.
std::int32_t READSOLVESTATUS(KSMTYPE* state);
// The best bound of the last solve (minus infinity when the solve class has none).
void GETBESTBOUND(KSMTYPE* state, double* bound);
// True (-1) when SOLSTATUS holds a solution (optimal, unbounded, feasible, local, cutoff).
std::int32_t SOLUTIONSTATUSOK(KSMTYPE* state);
}
