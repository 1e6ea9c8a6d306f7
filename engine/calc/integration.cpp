// @INTEGRAL( Procedure, X, LowerBoundX, UpperBoundX, Y): the integral of Y(X), where a calc
// procedure reads X and sets Y, by Simpson rules on grids halved until two estimates agree.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/calc/calc_runner.h"
#include "engine/calc/function_rules.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/pool.h"

extern "C" {
// Both indexes must have been checked by the caller, since the variables are read before any test
// is made; INTEGRATEPROC does that check before its first sample.
double INTEGRALPOINT(std::int32_t* pool, KSMTYPE* state, std::int32_t* procedure,
                     const double* x, const std::int32_t* xIndex, const std::int32_t* yIndex,
                     std::int32_t* status);
double INTEGRATEPROC(std::int32_t* pool, KSMTYPE* state, const double* values,
                     const std::int32_t* indexes, const std::int32_t* kinds,
                     std::int32_t* status);
}

namespace calc {
namespace {

constexpr std::int32_t XERR_INTEGRAL = 120;
// Pass p samples 2^p new points, so with the three starting samples the procedure runs at most 3 +
// 2 + 4 + ... + 4096 = 8193 times.
constexpr std::int32_t MAXPASSES = 12;
constexpr double TOLERANCE = 9.99999993922529e-9;  // 1e-8 as a single-precision constant

// Looks the block up anew on each call, so that no reference is held across a run of the
// procedure; v counts from 1.
double& variable(std::int32_t* pool, KSMTYPE* state, std::int32_t v) {
    return blockPtr<double>(pool, state, state->VARVALUES)[v - 1];
}

// Tests the index against the current count and the handle against the block table, so that
// variable() neither reads outside the values nor follows an empty handle.
bool validVariable(const KSMTYPE* state, std::int32_t v) {
    return v >= 1 && v <= state->VARCOUNT && state->VARVALUES >= 1 &&
           state->VARVALUES <= KSM_MAXHANDLES && state->BLKSIZE[state->VARVALUES] > 0;
}

}  // namespace

bool runIntegralOp(ExecContext& ctx, std::int32_t opcode) {
    if (opcode != OP_INTEGRAL) return false;
    constexpr std::int32_t n = 5;
    if (ctx.sp < n) {
        ctx.internalError();
        return true;
    }
    const std::int32_t lo = fnrules::lowest(ctx, n);
    // A deferred error among the five entries ends the statement before the procedure is started;
    // the largest tag is raised from the top entry.
    if (ctx.hasDeferred()) {
        const std::int32_t t = ctx.maxTag(lo, ctx.sp);
        ctx.tag[ctx.sp] = t;
        if (t >= 1) {
            ctx.raise(ctx.sp);
            return true;
        }
    }
    // Taken before the procedure runs, because that run may add variables: with 10 before and 12
    // after, variablesGrew is told 2.
    const std::int32_t before = ctx.state->VARCOUNT;
    std::int32_t status = 0;
    const double v = INTEGRATEPROC(ctx.pool, ctx.state, &ctx.val[lo], &ctx.index[lo],
                                   &ctx.kind[lo], &status);
    // Comes before the status test, so that the failing path goes on with a rebased context too.
    ctx.rebase();
    if (status != 0) {
        ctx.fail(XERR_INTEGRAL);
        return true;
    }
    if (ctx.state->VARCOUNT > before) ctx.variablesGrew(ctx.state->VARCOUNT - before);
    // The result is a plain number, not the procedure reference whose entry it takes.
    ctx.sp = lo;
    ctx.setNumber(lo, v);
    ctx.tag[lo] = 0;
    return true;
}

}  // namespace calc

extern "C" {

double INTEGRALPOINT(std::int32_t* pool, KSMTYPE* state, std::int32_t* procedure,
                     const double* x, const std::int32_t* xIndex, const std::int32_t* yIndex,
                     std::int32_t* status) {
    using calc::variable;
    const double savedX = variable(pool, state, *xIndex);
    const double savedY = variable(pool, state, *yIndex);
    // The nested run must not end the outer run's bookkeeping.
    const std::int32_t running = state->CALCRUNNING, line = state->LINEMARK;
    variable(pool, state, *xIndex) = *x;
    RUNPROC(pool, state, procedure, status);
    state->CALCRUNNING = running;
    state->LINEMARK = line;
    double y = 0;
    // A status below zero counts as a normal end and is cleared; one above zero is kept for the
    // caller, with 0 as the sample.
    if (*status <= 0) {
        // Checked again because the procedure may have changed the variable table. Y must be read
        // before the restore below, which overwrites it.
        y = calc::validVariable(state, *yIndex) ? variable(pool, state, *yIndex) : 0;
        *status = 0;
    }
    // X and Y are restored after every sample, after a failed run too.
    if (calc::validVariable(state, *xIndex)) variable(pool, state, *xIndex) = savedX;
    if (calc::validVariable(state, *yIndex)) variable(pool, state, *yIndex) = savedY;
    return y;
}

// Averages Y over the interval and multiplies by the width at the very end, so bounds in reverse
// order give the negative integral. A nonzero status means that the returned number is no result.
double INTEGRATEPROC(std::int32_t* pool, KSMTYPE* state, const double* values,
                     const std::int32_t* indexes, const std::int32_t* kinds,
                     std::int32_t* status) {
    using namespace calc;
    *status = 0;
    auto bound = [](std::int32_t k) { return k == KIND_VARREF || k == KIND_NUMBER; };
    if (kinds[0] != KIND_PROCREF || kinds[1] != KIND_VARREF || !bound(kinds[2]) ||
        !bound(kinds[3]) || kinds[4] != KIND_VARREF || !validVariable(state, indexes[1]) ||
        !validVariable(state, indexes[4])) {
        *status = 1;
        return -1;
    }
    // RUNPROC gets the reference by address, so a copy is passed instead of the stack entry.
    std::int32_t procedure = indexes[0];
    const std::int32_t xIndex = indexes[1], yIndex = indexes[4];
    const double a = values[2], b = values[3];
    auto f = [&](double x) {
        return INTEGRALPOINT(pool, state, &procedure, &x, &xIndex, &yIndex, status);
    };
    const double fa = f(a);
    if (*status != 0) return 0;
    const double fb = f(b);
    if (*status != 0) return 0;
    const double fm = f((a + b) / 2);
    if (*status != 0) return 0;
    const double ends = fa + fb;
    // odd is the sum over the newest midpoints, even over the inner points before them. For Y =
    // X*X from 0 to 2 the first estimate is (4 + 4*1) / 6 = 1.3333, the second (4 + 2*1 + 4*2.5) /
    // 12, the same, and the result 2.6667.
    double even = 0, odd = fm, divisor = 6, w = (b - a) / 2, previous = 1, estimate = 0;
    std::int32_t m = 1;
    for (std::int32_t pass = 1; pass <= MAXPASSES; ++pass) {
        estimate = (ends + 2 * even + 4 * odd) / divisor;
        // The first pass has no earlier estimate, since previous is just a starting value. The
        // equality test comes first because two zero estimates would otherwise give 0 / 0, which
        // never passes the tolerance.
        const bool last =
            pass >= 2 && (estimate == previous ||
                          std::fabs(estimate - previous) /
                                  std::max(std::fabs(estimate), std::fabs(previous)) <=
                              TOLERANCE);
        // Halves the grid: the old midpoints become inner points, and m new ones are sampled. From
        // 0 to 2 the first halving has w = 0.5 and m = 2, which samples 0.5 and 1.5.
        divisor *= 2;
        even += odd;
        w /= 2;
        m *= 2;
        previous = estimate;
        odd = 0;
        for (std::int32_t j = 1; j <= m; ++j) {
            odd += f(a - w + j * (b - a) / m);
            if (*status != 0) return 0;
        }
        if (last) break;
    }
    return (b - a) * estimate;
}

}  // extern "C"
