// The model loaded in the solver library, read back row by row into engine blocks.
//
// Blocks (1-based, handles in KSMTYPE): per row RBROWTYPE (type letter as a code),
// RBRHS, RBROWNL (1 = nonlinear); per variable RBLOWER, RBUPPER, RBCOST, RBVARNL
// (1 = nonlinear in some row or in the objective).
// RBROWSTART (rows + 2): row r's entries are RBROWSTART[r] .. RBROWSTART[r + 1] - 1; the
// objective follows as row rows + 1 (its linear entries are the columns with a cost or
// that occur nonlinearly in it; empty when the model has no objective).
// RBQSTART (rows + 1): the first quadratic entry of row r (linear entries come first).
// Entry k: RBCOEFS[k] and the columns RBCOLS[2k - 1], RBCOLS[2k] (1-based). The second is
// 0 for a linear entry, -1 for a linear entry whose column also occurs nonlinearly in the
// row (the row's nonlinear column list), and the second column of a quadratic term.
// Magnitudes at or above the engine's infinity are that infinity.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// status 0 done; 1 a block could not be had; 2 a library call failed (ERRINT1 and ERRFILE
// set for error 191). Blocks made before a failure stay until RLSREADBACK.
void READBACKMODEL(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// Raises size to at least 1024 and resizes the entry blocks and the two given ones (0 = none).
void GROWREADBACK(std::int32_t* pool, KSMTYPE* state, std::int32_t* size, std::int32_t* block1,
                  std::int32_t* block2, std::int32_t* status);
// Releases the blocks of the read-back model.
void RLSREADBACK(std::int32_t* pool, KSMTYPE* state);
}

// Reads the loaded model back unless the blocks already hold it; a load releases them.
// Returns READBACKMODEL's status; after a failure no partial read-back stays.
std::int32_t ensureReadBack(std::int32_t* pool, KSMTYPE* state);
