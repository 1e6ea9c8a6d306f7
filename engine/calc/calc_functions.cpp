/*
 * Offers an instruction to the function families one after another, and gives the families shared
 * stack handling for functions of n numeric arguments. A function first calls prepare, which
 * checks the arguments and passes on an error already deferred in them; only when that returns
 * true does it finish with result or domainFailure. Both collapse the n arguments into the lowest
 * one's entry, so the stack ends n - 1 entries shorter.
 */
#include "engine/calc/calc_functions.h"

#include "engine/calc/function_rules.h"
#include "engine/core/set_tables.h"

namespace calc {

// The chain stops at the first family that returns true, so a family must return false with the
// context untouched for an opcode it does not own.
bool execFunctionOp(ExecContext& ctx, std::int32_t opcode) {
    return runNumericOp(ctx, opcode) || runProbabilityOp(ctx, opcode) ||
           runOutputOp(ctx, opcode) || runControlOp(ctx, opcode) || runDateOp(ctx, opcode) ||
           runSolveOp(ctx, opcode) || runSolutionQueryOp(ctx, opcode) ||
           runScenarioOp(ctx, opcode) ||
           runDataOp(ctx, opcode) || runRandomOp(ctx, opcode) || runMatrixOp(ctx, opcode) ||
           runIntegralOp(ctx, opcode) || runChartOp(ctx, opcode) || runRLinkOp(ctx, opcode);
}

namespace fnrules {
namespace {

bool argumentsAreNumbers(ExecContext& ctx, std::int32_t lo) {
    for (std::int32_t i = lo; i <= ctx.sp; ++i)
        if (!ctx.needNumber(i)) return false;
    return true;
}

}  // namespace

// False means that the caller must stop: the run has failed, or the deferred error now stands in
// the result's place. With textFirst a non-numeric argument is reported before a deferred error;
// without it the deferred error wins.
bool prepare(ExecContext& ctx, std::int32_t n, Skip skip, bool textFirst) {
    if (n < 1 || ctx.sp < n) {
        ctx.internalError();
        return false;
    }
    const std::int32_t lo = lowest(ctx, n);
    if (textFirst && !argumentsAreNumbers(ctx, lo)) return false;
    if (ctx.hasDeferred()) {
        // The highest tag among the arguments becomes the result's tag, and the stack is already
        // collapsed here, so result must not follow.
        if (const std::int32_t t = ctx.maxTag(lo, ctx.sp); t >= 1) {
            ctx.sp = lo;
            ctx.tag[lo] = t;
            if (skip == Skip::ErrorKind) {
                ctx.kind[lo] = KIND_ERROR;
                ctx.index[lo] = -1;
            }
            return false;
        }
    }
    return textFirst || argumentsAreNumbers(ctx, lo);
}

void result(ExecContext& ctx, std::int32_t n, double v) {
    const std::int32_t lo = lowest(ctx, n);
    ctx.combineKinds(lo, n);
    ctx.sp = lo;
    ctx.val[lo] = v;
    ctx.tag[lo] = 0;
}

void domainFailure(ExecContext& ctx, std::int32_t n, bool constant) {
    const std::int32_t lo = lowest(ctx, n);
    ctx.combineKinds(lo, n);
    ctx.sp = lo;
    ctx.args.record->INTS[0] = ctx.ip;
    ctx.args.record->INTS[2] = ctx.ip;
    ctx.defer(XERR_ARITH, lo, constant);
}

// Finds the set whose run of attribute numbers holds a; position counts from 1. With first 5 and n
// 3, attribute 6 gives position 2. No match gives set 0 and position 0.
std::int32_t attributeSet(std::int32_t* pool, const KSMTYPE* state, std::int32_t a,
                          std::int32_t& position) {
    for (std::int32_t q = 1; q <= state->NUMSETS; ++q) {
        const std::int32_t first = settab::get(pool, state, &KSMTYPE::SETATTRSTART, q);
        const std::int32_t n = settab::attributes(pool, state, q);
        if (first >= 1 && a >= first && a < first + n) {
            position = a - first + 1;
            return q;
        }
    }
    position = 0;
    return 0;
}

}  // namespace fnrules
}  // namespace calc
