// The declaration statements that close generated model text (variable types, bounds,
// semicontinuous variables, special sets) and the generated C.. / R.. names.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"
#include "engine/datalinks/model_text_writer.h"

extern "C" {
// *count names: the prefix letter and the number, zero-padded to the digit count of *count
// (C001 .. C120). Creates the two blocks of *names; status 0, 1 when they cannot be made.
void GENNAMES(std::int32_t* pool, KSMTYPE* state, const std::int32_t* count, NAMELIST* names,
              const char* prefix, std::int32_t* status);

// @BIN / @GIN for the variables of type 'B' / 'I' (types: one character per variable).
void GENVARTYPES(std::int32_t* pool, KSMTYPE* state, GENTEXT* text, const NAMELIST* vars,
                 const std::int32_t* count, const char* types, std::int32_t* status);
// @FREE / @BND for the variables whose bounds differ from 0 .. infinity.
void GENBOUNDS(std::int32_t* pool, KSMTYPE* state, GENTEXT* text, const NAMELIST* vars,
               const std::int32_t* count, const double* lower, const double* upper,
               std::int32_t* status);
// @SEMIC for the library's semicontinuous variables. Status 0; 1 no memory; 2 a library
// failure (error 191's arguments set).
void GENSEMICONT(std::int32_t* pool, KSMTYPE* state, GENTEXT* text, const NAMELIST* vars,
                 std::int32_t* status);
// @SOS1..3 and @CARD for the library's special sets; statuses as GENSEMICONT.
void GENSOSSETS(std::int32_t* pool, KSMTYPE* state, GENTEXT* text, const NAMELIST* vars,
                std::int32_t* status);
}
