// The second half of the model generator: scalarising the rows and loading the scalar
// model, its special structures and its statistics into the solver library.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Which loader produced a status for SCALARMSG: 16 means different failures.
enum class ScalarSource { Parallel, RowWise };

// The message number for a scalarisation or row-wise load status (0 for none).
std::int32_t scalarMessage(std::int32_t status, ScalarSource source);

extern "C" {
// Shows the message for scalariser status *status (1..16); *rowwise non-zero when the
// status came from the row-wise load.
void SCALARMSG(std::int32_t* pool, KSMTYPE* state, std::int32_t* status, std::int32_t* rowwise);
}

// Scalarises and loads the analysed model; true on success (the generation snapshot is
// taken), false after one message. Runs the common end either way.
bool loadGeneratedModel(std::int32_t* pool, KSMTYPE* state);
// The common end of a generation run, successful or not.
void endGeneration(std::int32_t* pool, KSMTYPE* state, bool ok);
