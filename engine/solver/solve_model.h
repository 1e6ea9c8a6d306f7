// One solve of the model loaded in the solver library, and its pieces.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"
#include "engine/solver/solver_call_layer.h"

// The quiet re-solve without presolve that settles an "infeasible or unbounded" answer.
using QuietResolve = void (*)(std::int32_t* pool, KSMTYPE* state);

// Solves the loaded model (SOLVEIT's work, which the session owns); the outcome is
// SOLSTATUS, the solution vectors and the values of the last solve.
void solveLoaded(std::int32_t* pool, KSMTYPE* state, QuietResolve resolve);

extern "C" {
// One solve of *model with linear method *method; the library's error code, the model
// status in *status (UNKNOWN when the routine gives none).
std::int32_t CALLSOLVER(KSMTYPE* state, std::int64_t* model, std::int32_t* method,
                        std::int32_t* status);
// Raises the stop flag that every solve callback of a race reads.
void SETSOLVESTOP(KSMTYPE* state);
// Sets the model class from the library's model type when class tracking is on.
std::int32_t MAPSOLVERSTATUS(KSMTYPE* state);
// True (-1) when every variable of the library model is integer or binary.
std::int32_t ALLINTEGER(KSMTYPE* state, std::int32_t* err);
// The status of the last solve by the solve class; the library's error code.
std::int32_t GETSOLVESTATUSX(KSMTYPE* state, std::int64_t* model, std::int32_t* status);
// Sets values[0..n-1] to value.
void FILLVALUES(std::int32_t* n, double* values, double* value);
}

// The linear methods of the race; the per-core option values map onto them.
enum class CoreMethod : std::int32_t { None = 0, Primal = 1, Dual = 2, Barrier = 3, Primal2 = 4 };

// The race of linear methods over the cores given (LCORE1..LCORE4 values): every core
// solves its own copy, the first to finish without error wins and its copy becomes the
// current model. The winner's library code (or the last failure's when none won).
std::int32_t raceLinearMethods(KSMTYPE* state, const std::int32_t* cores, std::int32_t count,
                               std::int32_t* status);
