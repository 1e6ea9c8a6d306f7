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
