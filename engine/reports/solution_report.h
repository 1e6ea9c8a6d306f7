// The solution report: variable values, then row slacks and dual prices.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Bit 0 of *all: every variable and row, else the nonzero variables and the tight rows.
// heading: an optional first line; selection: blank-separated name patterns ("*" or empty:
// all). Bit 0 of *show prints the report's warnings.
void OUTSOL(std::int32_t* pool, KSMTYPE* state, std::int32_t* all, const char* heading,
            std::int32_t* headingLen, const char* selection, std::int32_t* selectionLen,
            std::int32_t* show, std::int32_t* stochasticOption);
}
