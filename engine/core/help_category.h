// Model listing, line ranges and the command listing by category.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Writes model lines first..last to the current output. Flags are tested on bit 0.
void LOOK2(std::int32_t* pool, KSMTYPE* state, std::int32_t* first, std::int32_t* last,
           std::int32_t* form, const char* key, std::int32_t* keyLen, std::int32_t* frame,
           std::int32_t* firstPieceOnly, std::int32_t* numbers, std::int32_t* indent);
}

// Reads a line range from the command line, asking "Row?" when none follows; first and
// last are 0 when the user gave an empty answer.
void GETROWRANGE(std::int32_t* pool, KSMTYPE* state, std::int32_t* first, std::int32_t* last);

// The commands by category, then (unless namesOnly) the dialogue that lists the commands
// of the categories the user picks.
void HELPCATEGORY(std::int32_t* pool, KSMTYPE* state, OUTCHANNEL* channel,
                  std::int32_t* namesOnly);
// The commands of one category, eight columns each, indented by six blanks.
void HELPCATLIST(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* category);
