// The command line as the parameter dialogues (SET, APISET) read it: words from the cursor
// on, asked for when none stand on the line.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

namespace cmddialogue {

// The character at position pos (from 1) of the command line; a blank beyond its end.
char lineChar(const KSMTYPE* state, std::int32_t pos);

// Asks with the prompt unless words still stand on the line; false when nothing was given.
// The cursor is left on the first character of the answer.
bool ask(KSMTYPE* state, std::string_view prompt);

}  // namespace cmddialogue
