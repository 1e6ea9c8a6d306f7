// The elementary numeric functions of calc sections: trigonometric, hyperbolic,
// logarithms, rounding, modulo, powers, argument-list extremes and @USER. The numbers
// come from the shared kernels, so a calc section computes what the row and expression
// evaluators compute for the same expression.
#include <array>
#include <cmath>

#include "engine/calc/function_rules.h"
#include "engine/compiler/instruction_code.h"
#include "engine/eval/value_services.h"

#include "numerics/inverse_and_rounding.h"
#include "numerics/language_arithmetic.h"

namespace calc {
namespace {

using fnrules::arg;
using fnrules::domainFailure;
using fnrules::plain;
using fnrules::prepare;
using fnrules::result;

constexpr double PI = 3.141592653589793;

// A function of one argument whose domain is `ok`.
template <class F>
void unary(ExecContext& ctx, F f, bool (*ok)(double) = nullptr) {
    // A false return from prepare ends the operation at once; the functions here then leave
    // without writing a result.
    if (!prepare(ctx, 1)) return;
    const double x = ctx.val[ctx.sp];
    // The check sees the number before f does, so f runs only on arguments inside its domain. A
    // null ok means that f takes any number. The last argument of domainFailure says whether the
    // offending argument was a plain one.
    if (ok != nullptr && !ok(x)) return domainFailure(ctx, 1, plain(ctx, 1, 1));
    result(ctx, 1, f(x));
}

// The floor is EPS30 and not zero, so a positive number below EPS30 is refused by the logarithms
// just as zero is.
bool atLeastEps30(double x) { return x >= EPS30; }
bool withinUnit(double x) { return std::fabs(x) <= 1; }

void exponential(ExecContext& ctx) {
    if (!prepare(ctx, 1)) return;
    const double x = ctx.val[ctx.sp];
    const double lnInf = ctx.state->LNBOUNDLIMIT;
    // Written as a negated comparison so that a NaN is refused together with arguments too large
    // for the result to be represented.
    if (!(x < lnInf)) return domainFailure(ctx, 1, plain(ctx, 1, 1));
    // At or below -lnInf the answer is set to exactly 0, without calling std::exp; underflow is
    // thus no error, while overflow is a domain failure.
    result(ctx, 1, x <= -lnInf ? 0.0 : std::exp(x));
}

// @POW, @SIGNPOWER and the power operator (which the executor hands here): base below,
// exponent on top.
void power(ExecContext& ctx, bool signPower) {
    // prepare must succeed before the two operands are read. arg counts from 1 starting at the
    // deepest operand, so 1 is the base and 2 the exponent.
    if (!prepare(ctx, 2)) return;
    double base = arg(ctx, 2, 1), exponent = arg(ctx, 2, 2);
    double lnInf = ctx.state->LNBOUNDLIMIT, r = 0, measure = 0;
    const bool negative = signPower && base < 0;
    // For @SIGNPOWER the kernel sees only the magnitude of the base, and the sign is put back at
    // the end: base -2 with exponent 2 becomes 2, the kernel gives 4, and the result is -4. The
    // plain power passes a negative base on unchanged.
    if (negative) base = -base;
    // The kernel takes its arguments by address, hence the local copies. A nonzero return means
    // there is no usable value in r; base and exponent may both be the cause, so both must be
    // plain for the flag to be set.
    if (POWERF(&base, &exponent, &lnInf, &r, &measure) != 0)
        return domainFailure(ctx, 2, plain(ctx, 2, 1) && plain(ctx, 2, 2));
    result(ctx, 2, negative ? -std::fabs(r) : r);
}

void wrap(ExecContext& ctx) {
    if (!prepare(ctx, 2)) return;
    const double index = arg(ctx, 2, 1), size = arg(ctx, 2, 2);
    if (!(size >= EPS30)) return domainFailure(ctx, 2, plain(ctx, 2, 2));
    // Shifting by one before and after fmod maps the index into 1..size rather than 0..size-1.
    // With size 5, index 7 gives fmod(6, 5) + 1 = 2, and index 5 stays 5.
    double r = std::fmod(index - 1, size) + 1;
    // fmod keeps the sign of its first operand, so an index below 1 can land under the range. With
    // size 5, index 0 gives -1 + 1 = 0 and is lifted to 5; index -3 gives -4 + 1 = -3 and is
    // lifted to 2.
    if (r < 1) r += size;
    result(ctx, 2, r);
}

void modulo(ExecContext& ctx) {
    if (!prepare(ctx, 2)) return;
    double x = arg(ctx, 2, 1), y = arg(ctx, 2, 2), r = 0;
    // A divisor closer to zero than EPS30 is refused on either side of zero, and the negated test
    // refuses a NaN as well.
    if (!(std::fabs(y) >= EPS30)) return domainFailure(ctx, 2, plain(ctx, 2, 2));
    // An exact multiple leaves nothing over: @MOD(-6, 3) is 0.
    MODULOF(&x, &y, &r);
    result(ctx, 2, r);
}

void arctangent2(ExecContext& ctx) {
    if (!prepare(ctx, 2)) return;
    const double y = arg(ctx, 2, 1), x = arg(ctx, 2, 2);
    // Two zeros define no direction. std::atan2 would return a number for them, so the pair has to
    // be caught here.
    if (y == 0 && x == 0) return domainFailure(ctx, 2, plain(ctx, 2, 1) && plain(ctx, 2, 2));
    // The library routine takes the second argument in its ordinate place.
    result(ctx, 2, std::atan2(x, y));
}

void logBase(ExecContext& ctx) {
    if (!prepare(ctx, 2)) return;
    const double x = arg(ctx, 2, 1), b = arg(ctx, 2, 2);
    // The base is judged before x, so when both are bad the failure is charged to the base. Base 1
    // is refused because its logarithm is 0 and would be the divisor below.
    if (!(b > 0) || b == 1) return domainFailure(ctx, 2, plain(ctx, 2, 2));
    if (!(x > 0)) return domainFailure(ctx, 2, plain(ctx, 2, 1));
    result(ctx, 2, std::log(x) / std::log(b));
}

void rounding(ExecContext& ctx, std::int32_t opcode) {
    if (!prepare(ctx, 2)) return;
    double x = arg(ctx, 2, 1), digits = arg(ctx, 2, 2);
    // The kernels take addresses, so they get the local copies. Any opcode other than the first
    // two rounds down, which is right as long as the dispatcher sends just the three rounding
    // opcodes.
    const double r = opcode == OP_ROUND     ? ROUNDF(&x, &digits)
                     : opcode == OP_ROUNDUP ? ROUNDUPF(&x, &digits)
                                            : ROUNDDOWNF(&x, &digits);
    result(ctx, 2, r);
}

void logMean(ExecContext& ctx, bool reciprocal) {
    if (!prepare(ctx, 2, fnrules::Skip::ErrorKind, true)) return;
    double a = arg(ctx, 2, 1), b = arg(ctx, 2, 2), r = 0;
    // Both kernels share one calling form: the answer goes to r and the return value is a status,
    // which must be looked at before r is used.
    const std::int32_t code = reciprocal ? RLMTDF(&a, &b, &r) : LMTDF(&a, &b, &r);
    if (code != 0) return domainFailure(ctx, 2, plain(ctx, 2, 1) && plain(ctx, 2, 2));
    result(ctx, 2, r);
}

// @SQR: the top is duplicated and multiplied by the core operator.
void square(ExecContext& ctx) {
    if (ctx.sp < 1) return ctx.internalError();
    // The copy carries kind, index and tag along with the number, so the multiplication sees two
    // identical operands. It needs one more stack entry for a moment; if push fails, the
    // multiplication is not run.
    if (!ctx.push(ctx.val[ctx.sp], ctx.kind[ctx.sp], ctx.index[ctx.sp], ctx.tag[ctx.sp])) return;
    runCoreOp(ctx, OP_MUL);
}

// The number of arguments that follows the opcode of a list function.
std::int32_t inlineCount(ExecContext& ctx) {
    // Moves ip onto the count word and leaves it there. Call it exactly once per instruction and
    // ahead of any other use of ip, as a second call would read the word after the count.
    ctx.ip += 1;
    return ctx.word(ctx.ip);
}

void extreme(ExecContext& ctx, bool largest) {
    const std::int32_t n = inlineCount(ctx);
    // An empty list has no extreme and no entry to overwrite, so a count below 1 is treated as an
    // internal error.
    if (n < 1) return ctx.internalError();
    if (!prepare(ctx, n)) return;
    const std::int32_t lo = fnrules::lowest(ctx, n);
    double v = ctx.val[lo];
    for (std::int32_t i = lo + 1; i <= ctx.sp; ++i) {
        // The strict comparison keeps the earlier of two equal values. For 3, 7, 5 the largest
        // moves from 3 to 7 and then stays.
        if (largest ? ctx.val[i] > v : ctx.val[i] < v) v = ctx.val[i];
    }
    result(ctx, n, v);
}

void userFunctionOp(ExecContext& ctx) {
    const std::int32_t n = inlineCount(ctx);
    if (n < 1) {
        double none = 0;
        // Without arguments there is no entry to replace, so the answer is pushed as a new one.
        // The dummy gives the routine a valid address even though the count is 0.
        ctx.push(userFunction(ctx.state, 0, &none));
        return;
    }
    // The depth must be known before the loop below indexes the entries; here prepare comes too
    // late to guard that.
    if (ctx.sp < n) return ctx.internalError();
    // Every argument is checked for text before anything is evaluated.
    for (std::int32_t i = fnrules::lowest(ctx, n); i <= ctx.sp; ++i)
        if (!ctx.needNumber(i)) return;
    if (!prepare(ctx, n)) return;
    const std::int32_t lo = fnrules::lowest(ctx, n);
    std::array<double, STACKSIZE + 1> values{};
    // The arguments are handed over as a copy starting at index 0, in the order they were written,
    // so the routine does not work on the stack itself.
    for (std::int32_t i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = ctx.val[lo + i];
    result(ctx, n, userFunction(ctx.state, n, values.data()));
}

}  // namespace

// These operations take their operands from the stack and have no argument count in the code.
// OP_TIME, OP_USER and OP_PI differ in form, and of those three just OP_PI is listed, being a
// constant. A new opcode handled below is not pure until it is added here.
bool pureNumericOp(std::int32_t opcode) {
    switch (opcode) {
    case OP_ABS: case OP_SIN: case OP_COS: case OP_TAN: case OP_LOG: case OP_LOG10: case OP_EXP:
    case OP_SIGN: case OP_FLOOR: case OP_INT: case OP_WRAP: case OP_SMAX: case OP_SMIN:
    case OP_SQRT: case OP_POW: case OP_POWFN: case OP_SIGNPOWER: case OP_SQR: case OP_MOD:
    case OP_PI: case OP_ATAN2: case OP_ATAN: case OP_ASIN: case OP_ACOS: case OP_SINH:
    case OP_COSH: case OP_TANH: case OP_ASINH: case OP_ACOSH: case OP_ATANH: case OP_LOGB:
    case OP_ROUND: case OP_ROUNDUP: case OP_ROUNDDOWN: case OP_LMTD: case OP_RLMTD:
        return true;
    default:
        return false;
    }
}

// The return value tells whether the opcode belongs to this group, not whether the operation
// succeeded: a domain failure or internal error still returns true and is left in ctx.
bool runNumericOp(ExecContext& ctx, std::int32_t opcode) {
    switch (opcode) {
    case OP_ABS: unary(ctx, [](double x) { return std::fabs(x); }); break;
    case OP_SIN: unary(ctx, [](double x) { return std::sin(x); }); break;
    case OP_COS: unary(ctx, [](double x) { return std::cos(x); }); break;
    case OP_TAN: unary(ctx, [](double x) { return std::tan(x); }); break;
    case OP_LOG: unary(ctx, [](double x) { return std::log(x); }, atLeastEps30); break;
    case OP_LOG10: unary(ctx, [](double x) { return std::log10(x); }, atLeastEps30); break;
    case OP_EXP: exponential(ctx); break;
    case OP_SIGN: unary(ctx, [](double x) { return x > 0 ? 1.0 : (x == 0 ? 0.0 : -1.0); }); break;
    case OP_FLOOR:
        unary(ctx, [](double x) {
            double whole = 0;
            std::int32_t flag = 0;
            // The lambda owns its copy of x, so passing its address cannot change the stack entry.
            // The flag is required by the call and not used.
            INTPARTF(&x, &whole, &flag);
            return whole;
        });
        break;
    // A negative whole number is its own @INT: @INT(-3) is -3, @INT(-2.5) is -3.
    case OP_INT: unary(ctx, [](double x) { return INTF(&x); }); break;
    case OP_WRAP: wrap(ctx); break;
    case OP_SMAX: extreme(ctx, true); break;
    case OP_SMIN: extreme(ctx, false); break;
    case OP_SQRT: unary(ctx, [](double x) { return std::sqrt(x); }, [](double x) { return x >= 0; }); break;
    case OP_POW:
    case OP_POWFN: power(ctx, false); break;
    case OP_SIGNPOWER: power(ctx, true); break;
    case OP_SQR: square(ctx); break;
    case OP_MOD: modulo(ctx); break;
    // Takes no arguments, so there is nothing to prepare and the constant goes into a new entry.
    case OP_PI: ctx.push(PI); break;
    case OP_ATAN2: arctangent2(ctx); break;
    case OP_ATAN: unary(ctx, [](double x) { return std::atan(x); }); break;
    // Outside [-1, 1] there is no angle: undefined, as in the other evaluators.
    case OP_ASIN: unary(ctx, [](double x) { return std::asin(x); }, withinUnit); break;
    case OP_ACOS: unary(ctx, [](double x) { return std::acos(x); }, withinUnit); break;
    case OP_SINH: unary(ctx, [](double x) { return std::sinh(x); }); break;
    case OP_COSH: unary(ctx, [](double x) { return std::cosh(x); }); break;
    case OP_TANH: unary(ctx, [](double x) { return std::tanh(x); }); break;
    case OP_ASINH: unary(ctx, [](double x) { return std::asinh(x); }); break;
    case OP_ACOSH: unary(ctx, [](double x) { return std::acosh(x); }, [](double x) { return x >= 1; }); break;
    // The ends are excluded, unlike for @ASIN and @ACOS, because the function grows without bound
    // towards -1 and 1.
    case OP_ATANH: unary(ctx, [](double x) { return std::atanh(x); }, [](double x) { return std::fabs(x) < 1; }); break;
    case OP_LOGB: logBase(ctx); break;
    case OP_TIME: ctx.push(runTimeSeconds(ctx.state)); break;
    case OP_ROUND:
    case OP_ROUNDUP:
    case OP_ROUNDDOWN: rounding(ctx, opcode); break;
    case OP_LMTD: logMean(ctx, false); break;
    case OP_RLMTD: logMean(ctx, true); break;
    case OP_USER: userFunctionOp(ctx); break;
    default: return false;
    }
    return true;
}

}  // namespace calc
