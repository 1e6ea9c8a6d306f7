// The stack of command inputs: the console, the in-memory script of the host's
// automation interface and up to TAKEMAX nested command files.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Opens the command file `path` (NUL-terminated) and makes it the current input (error 6
// when TAKEMAX files are open, error 7 when it cannot be opened); the rest of the command
// line is dropped.
void TAKE(std::int32_t* pool, KSMTYPE* state, const char* path);
// Pushes the current input and reads from the in-memory script; status 1 (and error 6)
// when the stack is full.
void DOMEMTAKE(KSMTYPE* state, std::int32_t* status);
// Restores the input that DOMEMTAKE saved; nothing on an empty stack.
void UNDOMEMTAKE(KSMTYPE* state);
// Makes "AUTOKM.DAT" of the working folder the current input when it exists.
void AUTOTAKE(KSMTYPE* state);
// Closes every open command file; the console becomes the current input.
void CLOSETAKES(KSMTYPE* state);
}

// The end of the current command file: closes it and makes the input below it current
// (the console when none is left). Returns true when another input remains on the stack
// and reading goes on in it; false also when the file held model text being read
// (TAKEFLOOR), which then ends with the file.
bool popCommandFile(KSMTYPE* state);
