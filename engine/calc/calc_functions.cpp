#include "engine/calc/calc_functions.h"

#include "engine/calc/function_rules.h"

namespace calc {

bool execFunctionOp(ExecContext& ctx, std::int32_t opcode) {
    return runNumericOp(ctx, opcode) || runProbabilityOp(ctx, opcode) ||
           runOutputOp(ctx, opcode) || runControlOp(ctx, opcode) || runDateOp(ctx, opcode);
}

namespace fnrules {

bool prepare(ExecContext& ctx, std::int32_t n, Skip, bool) {
    if (ctx.sp < n) {
        ctx.internalError();
        return false;
    }
    return true;
}

void result(ExecContext& ctx, std::int32_t n, double v) {
    ctx.sp -= n - 1;
    ctx.setNumber(ctx.sp, v);
}

void domainFailure(ExecContext& ctx, std::int32_t n, bool) {
    ctx.sp -= n - 1;
    ctx.arithmeticError(ctx.sp);
}

}  // namespace fnrules
}  // namespace calc
