// The front end's window on single engine values, each named by an integer code.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Direction 1 writes the value of code *code from *real or *integer (by the code's
// width: a 32-bit word, or for the channel and input codes 15, 42 and 43 a 64-bit word at
// the same address) into the engine; any other direction reads it. Unknown codes read as -1 and
// -1.0 and ignore writes; read-only codes ignore writes. Returns 0.
std::int32_t LINKTOKESM(std::int32_t* pool, KSMTYPE* state, std::int32_t* direction,
                        std::int32_t* code, double* real, std::int32_t* integer);
// Code 1 only: direction 1 stores the caller's text (to its NUL, at most 800 characters)
// as the engine's message text; any other direction copies the message text, 800
// characters, into the caller's buffer. Returns 0.
std::int32_t LINKTOKESMTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* direction,
                            std::int32_t* code, char* text);
}
