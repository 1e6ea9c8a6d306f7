// The calc statements and functions outside the executor's core: output and text
// functions, parameter and control statements, dates and sorting, the numeric,
// probability, queueing, financial and inverse functions.
#pragma once

#include <cstdint>

#include "engine/calc/executor.h"

namespace calc {

// Runs the instruction whose opcode stands at ctx.ip, under the executor's handler rules:
// operands are read from ctx.ip + 1 on and ctx.ip is left on the last operand word (or
// ctx.jumped set with ctx.ip on the next instruction); a failure ends the run through
// ctx.fail (or is deferred through ctx.defer). False when the opcode is not one of these
// families; the executor then ends the run as for an unsupported opcode.
bool execFunctionOp(ExecContext& ctx, std::int32_t opcode);

}  // namespace calc

extern "C" {
// Turns stack entry *position (1-based over kinds, indexes, tags and values) into a plain
// value in place: an attribute or set reference is taken at the last of the *nIndex
// current index values, a row-family reference gives its generated row's value; a set
// member's name becomes a new character block on the temporary list temps[0..*nTemps-1]
// (at most *tempLimit). Returns *position, or -1 when the entry needed nothing. Status 0,
// 2 too few index values for an attribute (ERRINT1 its set, ERRINT2 its position there),
// 21 the temporary list is full, 58 no such element.
std::int32_t RESOLVEARG(std::int32_t* pool, KSMTYPE* state, std::int32_t* position,
                        std::int32_t* kinds, std::int32_t* indexes, std::int32_t* tags,
                        double* values, std::int32_t* nIndex, const std::int32_t* indexValues,
                        std::int32_t* nTemps, const std::int32_t* tempLimit,
                        std::int32_t* temps, std::int32_t* status);
// Copies the text of character block *h up to its NUL into destination; *length is its
// length, or -1 (nothing copied) when it is longer than 800 characters.
void TEXTTOPARAM(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, char* destination,
                 std::int32_t* length);
}
