// Translator of models written in the plain LP syntax (MAX/MIN objective, ST, linear
// constraints, END, then INT/GIN/FREE/SUB/SLB/TITLE declarations) into instruction code.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// The parse state the translator starts in, and the one it leaves when the text ends.
inline constexpr std::int32_t LPSTATE_START = 1;
inline constexpr std::int32_t LPSTATE_END = 15;

extern "C" {
// Translates from *parse until one row is written or the text ends (*parse is then
// LPSTATE_END). *status 0, or a compiler status: 1 a name of the wrong kind or a symbol
// out of place, 12 a second relation in a row, 27 a row label in use (its name in
// ERRTEXT), 41 no memory, 35 + s a reader failure s. *errarg is the symbol's buffer
// position for the message caret.
void LPTRANSLATE(std::int32_t* pool, KSMTYPE* state, std::int32_t* parse, std::int32_t* errarg,
                 std::int32_t* status);
}
