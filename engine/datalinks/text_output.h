// @TEXT as the target of a calc-section output statement: a text file or the current
// output.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Writes the prepared output items (OUTITEMKIND/OUTITEMREF) to the file `file`
// (NUL-ended; empty: the current output), appended when `mode` starts with A or a.
// Status 0, 1 the file cannot be opened (its name in ERRFILE), 3 no memory.
void OPENTEXTOUT(std::int32_t* pool, KSMTYPE* state, const char* file, const char* mode,
                 std::int32_t* status);
// With *n >= 1 objects (names packed in `names`, ends and type codes as BUILDREPORT takes
// them) writes their report; with none, the prepared items through OPENTEXTOUT. Status as
// BUILDREPORT or OPENTEXTOUT.
void WRITETEXTDATA(std::int32_t* pool, KSMTYPE* state, const char* file, const char* mode,
                   std::int32_t* n, const char* names, const std::int32_t* ends,
                   const std::int32_t* types, std::int32_t* status);
}
