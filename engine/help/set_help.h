// The help text of SET: fixed lines around a listing of the parameters with their
// current values and a mark on those away from their defaults.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ksmtype.h"

extern "C" {
// *mark = '*' when parameter *index (1..139) differs from its default, else ' '.
void NONDEFMARK(char* mark, KSMTYPE* state, std::int32_t* index);
}

// Writes the whole SET text to the channel. `lineWidth` is the line width in force
// before HELP raised it; the LINLEN row shows it.
void writeSetHelp(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t lineWidth);

// The listing row of parameter `index` (1..133) as it is output.
std::string parameterRow(KSMTYPE* state, std::int32_t index, std::int32_t lineWidth);

// A real in exponent form right-aligned in 16 characters with `digits` digits after the
// point: 0.30000E-05, -0.12346E+01, 0.1E+09; a three-digit exponent drops the E.
std::string exponentField(double value, int digits);
