// The probability, queueing, financial and inverse-distribution functions of calc
// sections. The executor orders the arguments for the shared kernels, checks their
// domains and their answers, and writes the result.
#include <cmath>

#include "engine/calc/function_rules.h"
#include "engine/compiler/instruction_code.h"
#include "numerics/distributions.h"
#include "engine/eval/value_services.h"

#include "numerics/inverse_and_rounding.h"

namespace calc {
namespace {

using fnrules::arg;
using fnrules::domainFailure;
using fnrules::plain;
using fnrules::prepare;
using fnrules::result;

// Error number of a refused distribution parameter (message 293 with the value) and of a
// sampler that could not be had.
constexpr std::int32_t XERR_DISTPARAM = 86;
constexpr std::int32_t XERR_NOSAMPLER = XERR_WORKARRAY;

// Height of the standard normal density at 0, that is 1 / sqrt(2 * pi), to about nine decimals;
// @PSL can be no more precise than this factor.
constexpr double DENSITY0 = 0.3989422803;

// A NaN fails both comparisons and so is not a probability.
bool isProbability(double p) { return p >= 0 && p <= 1; }

// Runs the domain checks of an n-argument function in order; the first that fails ends
// the operation. Each check names the arguments it compares (1-based), for the flag.
struct Check {
    // The outcome of a condition the caller has already evaluated. a and b are argument positions,
    // and b = 0 means that a single argument is concerned.
    bool holds;
    std::int32_t a;
    std::int32_t b = 0;
};

// K is deduced from the braced list at the call, so no count has to be kept in step. All the
// conditions are evaluated before the call; the order of the list decides just which failure is
// reported.
template <std::size_t K>
bool checksHold(ExecContext& ctx, std::int32_t n, const Check (&checks)[K]) {
    for (const Check& c : checks) {
        if (c.holds) continue;
        // The flag is set only if every argument named by the failed check is plain.
        const bool constant = plain(ctx, n, c.a) && (c.b == 0 || plain(ctx, n, c.b));
        domainFailure(ctx, n, constant);
        // domainFailure has already dealt with the operation, so a caller that gets false must
        // return without writing a result.
        return false;
    }
    return true;
}

void presentValue(ExecContext& ctx, bool annuity) {
    if (!prepare(ctx, 2)) return;
    const double i = arg(ctx, 2, 1), n = arg(ctx, 2, 2);
    if (!checksHold(ctx, 2, {{i >= 0, 1}, {n >= 0, 2}})) return;
    // Discount factor for one payment after n periods. With i = 0.1 and n = 2 it is 1 / 1.21,
    // about 0.8264.
    const double factor = std::pow(1 + i, -n);
    if (!annuity) return result(ctx, 2, factor);
    // The annuity sums the factors of n payments: for i = 0.1 and n = 2, (1 - 0.8264) / 0.1 is
    // about 1.7355. At i = 0 the formula would divide 0 by 0, so its limit n is used.
    result(ctx, 2, i == 0 ? n : (1 - factor) / i);
}

double normalCdf(double z) {
    double p = 0, w = 0;
    // w is a second output that the call demands and that is dropped here.
    PNORMCDF(&z, &p, &w);
    return p;
}

// A kernel answer that must pass `ok`; otherwise a domain failure on plain arguments.
void checkedResult(ExecContext& ctx, std::int32_t n, double v, bool ok) {
    if (!ok) {
        bool constant = true;
        // The kernel does not say which argument it disliked, so the flag needs all n of them to
        // be plain.
        for (std::int32_t i = 1; i <= n; ++i) constant = constant && plain(ctx, n, i);
        return domainFailure(ctx, n, constant);
    }
    result(ctx, n, v);
}

// The kernels called here signal bad input through their answer instead of a status, so each case
// ends in checkedResult with its own acceptance test. w and the similar locals just receive
// outputs that are not used.
void queueing(ExecContext& ctx, std::int32_t opcode) {
    double w = 0, r = 0;
    switch (opcode) {
    case OP_PBN: {
        if (!prepare(ctx, 3)) return;
        double p = arg(ctx, 3, 1), n = arg(ctx, 3, 2), x = arg(ctx, 3, 3);
        // The kernel wants n ahead of p, while the calc function has p first. Swapping the two
        // would still compile, since both are addresses of doubles.
        BINOCDF(&n, &p, &x, &r, &w);
        return checkedResult(ctx, 3, r, r >= 0);
    }
    case OP_PEL:
    case OP_PEB: {
        if (!prepare(ctx, 2)) return;
        double a = arg(ctx, 2, 1), s = arg(ctx, 2, 2);
        if (opcode == OP_PEL) ERLLOSS(&a, &s, &r, &w);
        else ERLBUSY(&a, &s, &r, &w);
        // Comparing with -EPS30 instead of 0 lets an answer that is below zero by less than that
        // amount pass as valid.
        return checkedResult(ctx, 2, r, r > -EPS30);
    }
    case OP_PPS:
    case OP_PPL: {
        if (!prepare(ctx, 2)) return;
        double a = arg(ctx, 2, 1), x = arg(ctx, 2, 2), f = 0, loss = 0, w2 = 0, w3 = 0;
        POISCDF(&a, &x, &f, &w, &w2, &loss, &w3);
        // One kernel call yields both the distribution value and the loss; the opcode only picks
        // which of them is returned.
        r = opcode == OP_PPS ? f : loss;
        return checkedResult(ctx, 2, r, r > -EPS30);
    }
    case OP_PFS: {
        if (!prepare(ctx, 3)) return;
        double a = arg(ctx, 3, 1), s = arg(ctx, 3, 2), c = arg(ctx, 3, 3);
        // Another change of order: the first calc argument goes to the kernel last.
        FINSOURCE(&s, &c, &a, &r, &w);
        return checkedResult(ctx, 3, r, r >= 0);
    }
    case OP_PHG: {
        if (!prepare(ctx, 4)) return;
        double n = arg(ctx, 4, 1), d = arg(ctx, 4, 2), k = arg(ctx, 4, 3), x = arg(ctx, 4, 4);
        HYPGCDF(&n, &d, &k, &x, &r, &w);
        return checkedResult(ctx, 4, r, r > -EPS30);
    }
    default: {  // OP_LGM
        if (!prepare(ctx, 1)) return;
        double x = arg(ctx, 1, 1), err = 0;
        LGAMMA(&x, &r, &err);
        // Judged by the error output and not by sign, because a log-gamma value may rightly be
        // negative: at 1.5 it is about -0.12.
        return checkedResult(ctx, 1, r, err < EPS30);
    }
    }
}

// @PTD, @PCX and @PFD: the distribution functions of Student t, chi-square and F, with
// the checks and failures of the distribution family.
void distributionCdf(ExecContext& ctx, std::int32_t type, std::int32_t n) {
    // The loop below reads the arguments before prepare has run, so the stack depth has to be
    // checked here.
    if (ctx.sp < n) return ctx.internalError();
    const std::int32_t lo = fnrules::lowest(ctx, n);
    // Degrees of freedom must be positive; only a plain number is refused.
    for (std::int32_t i = 1; i < n; ++i) {
        if (plain(ctx, n, i) && !(arg(ctx, n, i) > 0)) {
            // The refused value is stored before fail is called, so that it is there for the
            // message.
            ctx.args.record->REALS[0] = arg(ctx, n, i);
            ctx.fail(XERR_DISTPARAM);
            return;
        }
    }
    if (!prepare(ctx, n)) return;
    double params[3] = {0, 0, 0};
    // Arguments 1 to n-1 are the parameters and the last one is the point x. An unused slot of
    // params stays 0.
    for (std::int32_t i = 1; i < n; ++i) params[i - 1] = arg(ctx, n, i);
    const double x = arg(ctx, n, n);
    std::int32_t status = 0;
    const double v = distributionValue(ctx.state, type, params, 2, x, status);
    if (status == 1) return ctx.fail(XERR_NOSAMPLER);
    if (status == 2) {
        // Status 2 is a failure in calc sections. Elsewhere, lowering sp to lo drops the entries
        // above and leaves the first argument's entry as the answer.
        if (ctx.calcMode) return domainFailure(ctx, n, true);
        // Model sections go on with the first parameter's value.
        ctx.sp = lo;
        return;
    }
    result(ctx, n, v);
}

void inverse(ExecContext& ctx, std::int32_t opcode) {
    std::int32_t err = 0;
    switch (opcode) {
    case OP_NORMSINV: {
        if (!prepare(ctx, 1)) return;
        double p = arg(ctx, 1, 1);
        if (!checksHold(ctx, 1, {{isProbability(p), 1}})) return;
        return result(ctx, 1, NORMSINVF(&p));
    }
    case OP_NORMSDENS: {
        if (!prepare(ctx, 1)) return;
        double x = arg(ctx, 1, 1);
        return result(ctx, 1, NORMSDENSF(&x));
    }
    case OP_NORMINV: {
        if (!prepare(ctx, 3)) return;
        double p = arg(ctx, 3, 1), mu = arg(ctx, 3, 2), sigma = arg(ctx, 3, 3);
        // The mean may be any number, so it has no check; the 3 names sigma by its argument
        // position.
        if (!checksHold(ctx, 3, {{isProbability(p), 1}, {sigma >= 0, 3}})) return;
        const double v = NORMINVF(&p, &mu, &sigma, &err);
        if (err != 0) return domainFailure(ctx, 3, true);
        return result(ctx, 3, v);
    }
    case OP_TRIAINV: {
        if (!prepare(ctx, 4)) return;
        double p = arg(ctx, 4, 1), l = arg(ctx, 4, 2), m = arg(ctx, 4, 3), h = arg(ctx, 4, 4);
        // The order of the checks settles which pair is blamed. With p valid and l = 2, m = 5, h =
        // 4, the first two comparisons hold and m <= h fails, so arguments 3 and 4 are named.
        if (!checksHold(ctx, 4, {{isProbability(p), 1}, {l <= h, 2, 4}, {l <= m, 2, 3},
                                 {m <= h, 3, 4}}))
            return;
        return result(ctx, 4, TRIANINVF(&p, &l, &m, &h));
    }
    case OP_EXPOINV: {
        if (!prepare(ctx, 2)) return;
        double p = arg(ctx, 2, 1), mean = arg(ctx, 2, 2);
        if (!checksHold(ctx, 2, {{isProbability(p), 1}, {mean >= 0, 2}})) return;
        const double v = EXPOINVF(&p, &mean, &err);
        if (err != 0) return domainFailure(ctx, 2, true);
        return result(ctx, 2, v);
    }
    // Any opcode without a case of its own ends up here, so an opcode newly routed to this
    // function needs its own case.
    default: {  // OP_UNIFINV
        if (!prepare(ctx, 3)) return;
        double p = arg(ctx, 3, 1), a = arg(ctx, 3, 2), b = arg(ctx, 3, 3);
        if (!checksHold(ctx, 3, {{isProbability(p), 1}, {b >= a, 2, 3}})) return;
        const double v = UNIFINVF(&p, &a, &b, &err);
        if (err != 0) return domainFailure(ctx, 3, false);
        return result(ctx, 3, v);
    }
    }
}

// @MULTINV(P, P1..Pk, V1..Vk): the first value whose cumulative probability reaches P.
void multipleInverse(ExecContext& ctx) {
    ctx.ip += 1;
    const std::int32_t n = ctx.word(ctx.ip);
    // One P plus k pairs makes an odd count of at least 3; anything else would break the split
    // into two halves below.
    if (n < 3 || n % 2 == 0) return ctx.internalError();
    if (!prepare(ctx, n)) return;
    const std::int32_t lo = fnrules::lowest(ctx, n);
    const std::int32_t k = (n - 1) / 2;
    ctx.combineKinds(lo, n);
    const double p = ctx.val[lo];
    if (!isProbability(p)) return domainFailure(ctx, n, false);
    double sum = 0;
    std::int32_t j = 0;
    // With P = 0 the loop is skipped and j stays 0. Otherwise it stops at the first sum that
    // reaches P, so probabilities after that point are not looked at.
    if (!(sum >= p)) {
        do {
            ++j;
            const double pj = ctx.val[lo + j];
            if (!isProbability(pj)) return domainFailure(ctx, n, false);
            sum += pj;
        } while (j < k && sum < p);
    }
    // Probabilities sit at lo+1..lo+k and values at lo+k+1..lo+2k. For P = 0.5, probabilities 0.2,
    // 0.4, 0.4 and values 10, 20, 30, the sum reaches 0.6 at j = 2 and entry lo+5 gives 20. max
    // covers P = 0, which takes the first value; if the sum never reaches P, the last value is
    // taken.
    const double v = ctx.val[lo + k + std::max(j, 1)];
    // Read after combineKinds has run and written back below, so the result keeps the kind and
    // index that call left at lo.
    const std::int32_t kind = ctx.kind[lo], index = ctx.index[lo];
    ctx.sp = lo;
    ctx.val[lo] = v;
    ctx.kind[lo] = kind;
    ctx.index[lo] = index;
    ctx.tag[lo] = 0;
}

}  // namespace

// As with the other groups, false means that the opcode is not handled here; a failed operation
// still returns true.
bool runProbabilityOp(ExecContext& ctx, std::int32_t opcode) {
    switch (opcode) {
    case OP_FPA: presentValue(ctx, true); break;
    case OP_FPL: presentValue(ctx, false); break;
    case OP_PSN:
        if (prepare(ctx, 1)) result(ctx, 1, normalCdf(ctx.val[ctx.sp]));
        break;
    case OP_PSL:
        if (prepare(ctx, 1)) {
            const double z = ctx.val[ctx.sp];
            // Expected excess of a standard normal variable over z: density at z minus z times the
            // upper tail. At z = 0 this is DENSITY0 itself, and at z = 1 about 0.2420 - 0.1587 =
            // 0.0833.
            result(ctx, 1, DENSITY0 * std::exp(-z * z / 2) - (1 - normalCdf(z)) * z);
        }
        break;
    case OP_PBN: case OP_PEL: case OP_PEB: case OP_PPS: case OP_PPL: case OP_PFS:
    case OP_PHG: case OP_LGM:
        queueing(ctx, opcode);
        break;
    // The last number counts the parameters plus the point x: t and chi-square have one parameter,
    // F has two.
    case OP_PTD: distributionCdf(ctx, 814, 2); break;
    case OP_PCX: distributionCdf(ctx, 803, 2); break;
    case OP_PFD: distributionCdf(ctx, 805, 3); break;
    case OP_NORMSINV: case OP_NORMSDENS: case OP_NORMINV: case OP_TRIAINV: case OP_EXPOINV:
    case OP_UNIFINV:
        inverse(ctx, opcode);
        break;
    case OP_MULTINV: multipleInverse(ctx); break;
    default: return false;
    }
    return true;
}

}  // namespace calc
