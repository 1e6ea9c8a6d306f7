// The status block printed after every solve, and the number formatter of all reports.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Prints the result summary of the last solve to the current output.
void RESULTSUMMARY(std::int32_t* pool, KSMTYPE* state);
// Writes value right-justified into field[0..width-1] with PRECIS significant digits
// (general editing); with align, a fixed-notation number moves four places left so its
// figures line up with exponent forms. False when the field is too narrow (untouched).
bool FMTNUMFIELD(KSMTYPE* state, double* value, char* field, std::int32_t* width, bool* align);
// Rows, variables and integers that model generation added beyond the model's statements.
void COUNTGENERATED(KSMTYPE* state, std::int32_t* rows, std::int32_t* variables,
                    std::int32_t* integers);
}
