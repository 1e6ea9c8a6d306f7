// Helpers of the callable build's console layer, shared by its files.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Appends n characters (and CR LF when lineEnd) to the capture text, never past its
// capacity less one, so that the terminating NUL always fits; once fewer than three
// places are left, lines are no longer captured.
void appendCapture(KSMTYPE* state, const char* text, std::int32_t n, bool lineEnd);
// A status text (up to its NUL, at most 800 characters) as one line to the current output
// channel and, when the screen channel is another one, to the screen channel too.
void writeStatusLine(KSMTYPE* state, const char* text);
