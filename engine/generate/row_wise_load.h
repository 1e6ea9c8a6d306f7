// Loading a generated linear model into the solver model one row at a time.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// The row scalariser: row, stage, property, random flag, status (by address); it leaves
// the row's words and constants in the store.
using RowScalariser = void (*)(std::int32_t* pool, KSMTYPE* state, std::int32_t* row,
                               std::int32_t* stage, std::int32_t* property,
                               std::int32_t* rndflag, std::int32_t* status);

extern "C" {
// Status 0 done; 1/6 the column arrays failed; 7 a library call failed (ERRFILE the
// routine, ERRINT1 the code); 8 a row was rejected (ERRFILE its name); 9/10/11
// interrupted; 16 the library refused a constraint (ERRINT1 the row); else the
// scalariser's status.
void LOADLINPROG(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
}

// LOADLINPROG with the given row scalariser.
void loadLinearProgram(std::int32_t* pool, KSMTYPE* state, std::int32_t* status,
                       RowScalariser scalarise);
