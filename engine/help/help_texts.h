// The HELP command's texts: the general text and the fixed text of each command.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/ksmtype.h"

extern "C" {
// Writes the help text of command slot *command (below 1: the general text) to the
// channel. The line width is 132 while it writes and is restored afterwards.
void HELPCMD(std::int32_t* pool, KSMTYPE* state, std::int32_t* command, OUTCHANNEL* channel);
}

// The stored lines of a command's fixed text, shared parts included, "" for each blank
// line; empty for a slot without a text and for SET, whose text is built live. Slot 0
// gives the general text.
std::vector<std::string_view> helpTextLines(std::int32_t command);
