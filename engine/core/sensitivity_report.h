// The RANGE report and the ranges of one variable or row.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
void SENSREPORT(std::int32_t* pool, KSMTYPE* state);
// Result 0 linear (value: objective coefficient or right-hand side), 1 nonlinear (value 0),
// 2 not in the generated model (increase and decrease 1e30, value unchanged). Bit 1 of
// *options applies the output zero tolerance.
std::int32_t VARRANGES(std::int32_t* pool, KSMTYPE* state, std::int32_t* v, std::int32_t* options,
                       double* value, double* increase, double* decrease);
std::int32_t ROWRANGES(std::int32_t* pool, KSMTYPE* state, std::int32_t* row,
                       std::int32_t* options, double* value, double* increase,
                       double* decrease);
}

// Asks the library for the ranges of the loaded model, with range blocks sized to cover
// every column and row it holds; the status of GETRANGES.
std::int32_t askRanges(std::int32_t* pool, KSMTYPE* state);

extern "C" {
// The RANGE command: its checks, then the report.
void DORANGE(std::int32_t* pool, KSMTYPE* state);
}
