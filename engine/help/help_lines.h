// The way every help text goes out, one stored line at a time.
#pragma once

#include <string_view>

#include "engine/core/ksmtype.h"

// Writes one stored help line: an empty line is a blank line, any other line goes out
// with one more leading blank.
void putHelpLine(KSMTYPE* state, OUTCHANNEL* channel, std::string_view line);
