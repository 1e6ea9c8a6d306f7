// Calc functions that ask about the last solve: dual prices, reduced costs, ranges, the
// solution status, iterations and the objective bound.
#include <algorithm>

#include "engine/calc/function_rules.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/sensitivity_report.h"
#include "engine/core/value_transfer.h"
#include "engine/generate/range_fetch.h"
#include "engine/reports/solution_values.h"
#include "engine/solver/solver_call_layer.h"

namespace calc {

namespace {

constexpr std::int32_t XERR_RANGEINTEGER = 17;
constexpr std::int32_t XERR_DUALSOFF = 20;
constexpr std::int32_t XERR_RANGESOFF = 24;
constexpr std::int32_t XERR_REFERENCE = 25;

// Function codes of the reference-expected message.
constexpr std::int32_t FN_DUAL = 1;
constexpr std::int32_t FN_RANGEU = 2;
constexpr std::int32_t FN_RANGED = 3;

// The function code is stored in both the state and the error record before fail, so the message
// can tell which function lacked its reference.
void referenceExpected(ExecContext& ctx, std::int32_t function) {
    ctx.state->ERRINT1 = function;
    ctx.args.record->INTS[0] = function;
    ctx.fail(XERR_REFERENCE);
}

// A failed generation leaves no generated rows: there is no solution to ask about.
bool haveSolution(const KSMTYPE* s) { return s->LASTROW > 0 || s->LASTGENROW > s->GENBASE; }

// Replaces the row or variable reference on top of the stack with its dual value or reduced cost,
// so the stack depth stays the same. All checks come before the values are fetched.
void dual(ExecContext& ctx) {
    if (ctx.sp < 1) return ctx.internalError();
    const std::int32_t top = ctx.sp;
    if (ctx.isString(top)) return ctx.fail(XERR_STRING);
    // An entry already marked with an error stays as it is and no new error is raised.
    if (ctx.tag[top] >= 1) return;
    if (ctx.state->OPTIONCOPIES.DUALCO < 1) return ctx.fail(XERR_DUALSOFF);
    if (ctx.kind[top] != KIND_ROWREF && ctx.kind[top] != KIND_VARREF)
        return referenceExpected(ctx, FN_DUAL);
    if (!haveSolution(ctx.state)) return ctx.fail(XERR_NOSOLUTION);
    std::int32_t n = ctx.index[top], noTolerance = 0;
    double first = 0, second = 0;
    if (ctx.kind[top] == KIND_ROWREF) {
        GETROWVALS(ctx.pool, ctx.state, &n, &first, &second, &noTolerance);
    } else if (ctx.kind[top] == KIND_VARREF) {
        GETVARVALS(ctx.pool, ctx.state, &n, &first, &second, &noTolerance);
    } else {
        return referenceExpected(ctx, FN_DUAL);
    }
    // Both fetch routines return a pair; only the second value answers this function.
    ctx.setNumber(top, second);
}

// Fetched at every question: range blocks left from an earlier solve of the section would
// answer for that solution.
void fetchRanges(ExecContext& ctx) {
    // Without a model in the solver there is nothing to ask, and the range routines work from what
    // the state already holds.
    if (ctx.state->ZSMODELHANDLE == 0) return;
    askRanges(ctx.pool, ctx.state);
    ctx.rebase();
}

// Serves both directions, with up choosing the result and the function code used in messages.
void range(ExecContext& ctx, bool up) {
    if (ctx.sp < 1) return ctx.internalError();
    const std::int32_t top = ctx.sp;
    KSMTYPE* s = ctx.state;
    // Sensitivity ranges belong to continuous linear models, so a single integer variable rules
    // them out.
    if (s->NUMINTVARS >= 1) return ctx.fail(XERR_RANGEINTEGER);
    // Ranges need the setting to be exactly 2, whereas dual accepts 1 as well.
    if (s->OPTIONCOPIES.DUALCO != 2) {
        // The entry is turned into an error value before failing, so the reference does not remain
        // on the stack as a usable operand.
        ctx.kind[top] = KIND_ERROR;
        ctx.index[top] = 0;
        return ctx.fail(XERR_RANGESOFF);
    }
    if (ctx.kind[top] != KIND_ROWREF && ctx.kind[top] != KIND_VARREF)
        return referenceExpected(ctx, up ? FN_RANGEU : FN_RANGED);
    if (!haveSolution(s)) return ctx.fail(XERR_NOSOLUTION);
    // Comes after the checks, so a refused question costs no solver call, and before the read
    // below, which depends on the fresh ranges.
    fetchRanges(ctx);
    std::int32_t n = ctx.index[top], tolerance = 2;
    double value = 0, increase = 0, decrease = 0;
    if (ctx.kind[top] == KIND_ROWREF) {
        ROWRANGES(ctx.pool, s, &n, &tolerance, &value, &increase, &decrease);
    } else if (ctx.kind[top] == KIND_VARREF) {
        VARRANGES(ctx.pool, s, &n, &tolerance, &value, &increase, &decrease);
    } else {
        return referenceExpected(ctx, up ? FN_RANGEU : FN_RANGED);
    }
    // One fetch yields both directions: an increase of 5 and a decrease of 2 give 5 for OP_RANGEU
    // and 2 for OP_RANGED.
    ctx.setNumber(top, up ? increase : decrease);
}

}  // namespace

// The dual and range queries overwrite their argument, while status, iterations and bound take
// none and push a new entry. True means the opcode was handled here, even if the query failed.
bool runSolutionQueryOp(ExecContext& ctx, std::int32_t opcode) {
    switch (opcode) {
    case OP_DUAL: dual(ctx); break;
    case OP_RANGEU: range(ctx, true); break;
    case OP_RANGED: range(ctx, false); break;
    case OP_STATUS: {
        std::int32_t code = 0;
        STATUSCODE(ctx.state, &code);
        ctx.push(code);
        break;
    }
    case OP_ITERS: ctx.push(ctx.state->LASTITERS); break;
    case OP_OBJBND: ctx.push(ctx.state->LASTBOUND); break;
    default: return false;
    }
    return true;
}

}  // namespace calc
