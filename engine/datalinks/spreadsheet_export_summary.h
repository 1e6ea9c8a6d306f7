// The report printed after model values went to workbook ranges.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Prints the export summary unless the output level suppresses it. `names` holds the
// `ranges` range names back to back; ends[i] is the position of name i's last character.
void OLEEXPSUMMARY(KSMTYPE* state, const char* workbook, const std::int32_t* len,
                   const std::int32_t* ranges, const char* names, const std::int32_t* ends,
                   const std::int32_t* found, const std::int32_t* mismatches,
                   const std::int32_t* transferred);
}
