// Calc functions over the scenarios of a solved stochastic model: load one scenario's
// values, a scenario's probability, and statistics of a value over all scenarios.
#include <cmath>
#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/calc/function_rules.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/pool.h"
#include "engine/reports/solution_values.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/stochastic_report.h"

namespace calc {

namespace {

// Answers questions about the scenarios of a solved stochastic model. Loading a scenario puts its
// solution into the model's shared value arrays, where later reads find it. The statistics use the
// same loading for each scenario in turn, so they save those arrays first and restore them at the
// end. Statements count scenarios from 1, while the probability call of the library counts from 0.
constexpr std::int32_t XERR_REFERENCE = 25;
constexpr std::int32_t XERR_LIBRARY = 121;
constexpr std::int32_t XERR_SCENINDEX = 97;
constexpr std::int32_t XERR_SCENRANGE = 98;
constexpr std::int32_t XERR_SCENSOLUTION = 99;
constexpr std::int32_t kLibraryNoSolution = 2015;
// So 2.0000005 counts as the whole number 2, while 2.00001 does not.
constexpr double kWholeTolerance = 1e-6;
// Lies just below the largest 32-bit integer, so a double held within it converts without
// overflow.
constexpr double kIndexCap = 2147483640.0;

bool staged(const KSMTYPE* s) { return s->STOCSTAGES >= 1; }

bool whole(double x) { return std::fabs(x - std::round(x)) <= kWholeTolerance; }

void failWith(ExecContext& ctx, std::int32_t error, std::int32_t argument) {
    // The argument goes into both the state and the run's record, and must be there before fail is
    // called.
    ctx.state->ERRINT1 = argument;
    ctx.args.record->INTS[0] = argument;
    ctx.fail(error);
}

void loadScene(ExecContext& ctx) {
    if (ctx.sp < 1) return ctx.internalError();
    KSMTYPE* s = ctx.state;
    const std::int32_t top = ctx.sp;
    if (!staged(s) || s->NUMSCENARIOS < 1) return ctx.fail(XERR_SCENINDEX);
    if (ctx.isString(top)) return ctx.fail(XERR_STRING);
    if (ctx.tag[top] >= 1) return;
    const double k = ctx.val[top];
    // A NaN is refused as well, because whole() is false for it.
    if (!whole(k) || k < 1 || k > kIndexCap) return ctx.fail(XERR_SCENINDEX);
    --ctx.sp;
    // The starting status of 1 serves numbers past the end: with 10 scenarios, 12 skips the load
    // and still gives the range error.
    std::int32_t scenario = static_cast<std::int32_t>(std::round(k)), avail = 3, status = 1;
    if (scenario <= s->NUMSCENARIOS) SPGETSCENSOL(ctx.pool, s, &scenario, &avail, &status);
    if (status != 0) return failWith(ctx, XERR_SCENRANGE, scenario);
    if (avail >= 1) return failWith(ctx, XERR_SCENSOLUTION, scenario);
}

void sceneProbability(ExecContext& ctx) {
    if (ctx.sp < 1) return ctx.internalError();
    KSMTYPE* s = ctx.state;
    const std::int32_t top = ctx.sp;
    if (ctx.isString(top)) return ctx.fail(XERR_STRING);
    if (ctx.tag[top] >= 1) return;
    const double k = std::min(ctx.val[top], kIndexCap);
    // Clamped on both sides because the number is also reported when it is far out of range.
    const auto asIndex = static_cast<std::int32_t>(std::max(std::round(k), -kIndexCap));
    if (!staged(s) || s->NUMSCENARIOS < 1 || k < 1 || k > s->NUMSCENARIOS || !whole(k))
        return failWith(ctx, XERR_SCENRANGE, asIndex);
    const std::int32_t q = asIndex - 1;
    double probability = 0;
    if (ZSGETSTOCPAROUTCOMES2(&s->ZSMODELHANDLE, &q, &probability) != 0)
        return failWith(ctx, XERR_SCENSOLUTION, asIndex);
    ctx.setNumber(top, probability);
}

struct Stats {
    double mean = 0, stddev = 0, min = 0, max = 0;
};

// The value of variable or row n in every scenario, weighted by the scenario
// probabilities. 0, 1 no memory, 2 a library failure, 3 an arithmetic failure. The
// values of the scenario loaded before come back afterwards.
std::int32_t valueStats(ExecContext& ctx, bool row, std::int32_t n, Stats& out) {
    KSMTYPE* s = ctx.state;
    if (s->VARVALUES < 1 || s->VARCOUNT < 1) return 1;
    double* x = blockPtr<double>(ctx.pool, s, s->VARVALUES);
    // Each SPGETSCENSOL below overwrites the current solution, so the values are copied, not
    // merely pointed to.
    const std::vector<double> kept(x, x + s->VARCOUNT);
    const double keptObjective = s->LASTOBJECTIVE;
    const std::int32_t keptOk = s->SOLUTIONOK;
    double sum = 0, squares = 0, weight = 0;
    // Starting from the infinities lets the first scenario's value set both extremes.
    out.min = std::numeric_limits<double>::infinity();
    out.max = -out.min;
    std::int32_t rc = 0;
    for (std::int32_t k = 1; k <= s->NUMSCENARIOS && rc == 0; ++k) {
        const std::int32_t q = k - 1;
        double p = 0;
        std::int32_t avail = 3, status = 0;
        if (ZSGETSTOCPAROUTCOMES2(&s->ZSMODELHANDLE, &q, &p) != 0) {
            // Failures leave the loop with break, never with return, so that the restoring code
            // below still runs.
            rc = 2;
            break;
        }
        SPGETSCENSOL(ctx.pool, s, &k, &avail, &status);
        // Only the bit of value 2 stops the statistics, whereas loadScene refuses any avail of 1
        // or more.
        if (status != 0 || (avail & 2) != 0) {
            rc = status == 1 ? 1 : 2;
            break;
        }
        double value = 0, second = 0;
        std::int32_t index = n, noTolerance = 0;
        if (row) GETROWVALS(ctx.pool, s, &index, &value, &second, &noTolerance);
        else GETVARVALS(ctx.pool, s, &index, &value, &second, &noTolerance);
        sum += p * value;
        squares += p * value * value;
        weight += p;
        out.min = std::min(out.min, value);
        out.max = std::max(out.max, value);
    }
    // The address is fetched again because pool blocks may have moved during the loads, which
    // would leave the old x dangling.
    x = blockPtr<double>(ctx.pool, s, s->VARVALUES);
    std::copy(kept.begin(), kept.end(), x);
    s->LASTOBJECTIVE = keptObjective;
    s->SOLUTIONOK = keptOk;
    ctx.rebase();
    if (rc != 0) return rc;
    // The negated comparison also catches a NaN weight, and a zero weight would otherwise divide
    // by zero.
    if (s->NUMSCENARIOS < 1 || !(weight > 0)) return 3;
    out.mean = sum / weight;
    // Mean of the squares less the square of the mean. Values 10 and 20 with probabilities 0.25
    // and 0.75 give a mean of 17.5, a variance of 325 - 306.25 = 18.75 and a deviation of about
    // 4.33.
    const double variance = squares / weight - out.mean * out.mean;
    // Rounding can leave a tiny negative variance for equal values.
    out.stddev = std::sqrt(std::max(variance, 0.0));
    if (!std::isfinite(out.mean) || !std::isfinite(out.stddev)) return 3;
    return 0;
}

// The message names the function from the record's first field: the four statistics
// follow @DUAL(), @RANGEU(), @RANGED() and @NAME() in its list.
void referenceExpected(ExecContext& ctx, std::int32_t op) {
    const std::int32_t top = ctx.sp;
    // The entry is marked as an error before the choice below, so a deferred error stays attached
    // to it.
    ctx.kind[top] = KIND_ERROR;
    ctx.index[top] = 0;
    const std::int32_t function = 5 + op - OP_SPMEAN;
    ctx.state->ERRINT1 = function;
    ctx.args.record->INTS[0] = function;
    if (ctx.deferral) ctx.defer(XERR_REFERENCE, top);
    else ctx.fail(XERR_REFERENCE);
}

void scenarioStatistic(ExecContext& ctx, std::int32_t op) {
    if (ctx.sp < 1) return ctx.internalError();
    const std::int32_t top = ctx.sp;
    if (ctx.isString(top) || !staged(ctx.state)) return referenceExpected(ctx, op);
    if (ctx.tag[top] >= 1) return;
    const bool row = ctx.kind[top] == KIND_ROWREF;
    // Only a reference can be followed through the scenarios; a plain number has no value for each
    // of them.
    if (!row && ctx.kind[top] != KIND_VARREF) return referenceExpected(ctx, op);
    Stats st;
    switch (valueStats(ctx, row, ctx.index[top], st)) {
    case 0: break;
    case 1: return ctx.fail(XERR_MEMORY);
    case 2:
        recordLibraryFailure(ctx.state, kLibraryNoSolution, "ZSgetSPStats");
        return ctx.fail(XERR_LIBRARY);
    default: ctx.arithmeticError(top); return;
    }
    // The order must match the four opcodes from OP_SPMEAN on, since the opcode's offset is the
    // index.
    const double result[] = {st.mean, st.stddev, st.min, st.max};
    ctx.setNumber(top, result[op - OP_SPMEAN]);
}

}  // namespace

bool runScenarioOp(ExecContext& ctx, std::int32_t opcode) {
    switch (opcode) {
    case OP_SPLDSCEN: loadScene(ctx); break;
    // A deterministic model has no scenarios.
    case OP_SPNMSCEN: ctx.push(staged(ctx.state) ? ctx.state->NUMSCENARIOS : 0); break;
    case OP_SPPRSCEN: sceneProbability(ctx); break;
    case OP_SPMEAN:
    case OP_SPMEAN + 1:
    case OP_SPMEAN + 2:
    case OP_SPMEAN + 3: scenarioStatistic(ctx, opcode); break;
    default: return false;
    }
    // True means the opcode was handled here, even if it failed; the failure itself is recorded in
    // ctx.
    return true;
}

}  // namespace calc
