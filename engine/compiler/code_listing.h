// Debugging listings of compiled code: one instruction per line with its operands
// decoded into names and numbers.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Lists the instructions that start at words *first..*last of the int32 block whose
// handle is *block, then flushes the screen buffer.
void LISTCODE(std::int32_t* pool, KSMTYPE* state, std::int32_t* block, std::int32_t* first,
              std::int32_t* last);
// Lists the whole compiled model: every expression, then the other code lists.
void LISTSUBMODEL(std::int32_t* pool, KSMTYPE* state);
}
