// Trace dumps of what the compiler built: the set tables and the calc procedures; and a
// coefficient slot list with its dump.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
void DUMPDERIVEDSETS(std::int32_t* pool, KSMTYPE* state);
void DUMPPROCS(std::int32_t* pool, KSMTYPE* state);
// Slots 1..n: coefficient, variable id and fourth column 0, next slot i+1 (0 for the last).
void INITCOEFLIST(KSMTYPE* state, std::int32_t* n, double* coefficients, std::int32_t* varids,
                  std::int32_t* next, std::int32_t* fourth);
void DUMPCOEFLIST(KSMTYPE* state, const double* coefficients, const std::int32_t* varids,
                  const std::int32_t* next);
}
