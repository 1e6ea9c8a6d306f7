// The operators and @functions of the expression evaluator.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "numerics/inverse_and_rounding.h"

#include "engine/compiler/instruction_code.h"
#include "engine/core/accessors.h"
#include "engine/core/pool.h"
#include "engine/core/timers.h"
#include "engine/eval/evaluator_support.h"
#include "engine/eval/expression_machine.h"
#include "numerics/distributions.h"
#include "numerics/language_arithmetic.h"
#include "engine/eval/value_services.h"
#include "engine/generate/analyser_support.h"
#include "engine/messages/message_format.h"

namespace evalexpr {
namespace {

// This one threshold does two jobs. It is the smallest argument taken as above zero by the
// logarithms and as a divisor by @WRAP and @MOD, and its negative is the rounding slack allowed
// below zero in some probability results.
constexpr double kTiny = 1e-30;

// Text rules of an operation: a text operand ends the evaluation (4) or is a deferred
// mixing error (15).
enum class Texts { Refuse, Mixed };

// Checks the top n operands. An operand with a record makes the result carry the largest
// record; a text breaks the text rule. Both leave the result in place and return false.
bool operands(Machine& m, std::int32_t n, Texts rule) {
    // Stack entries count from 1, so the top n operands are sp - n + 1 to sp; at sp = 5 and n = 2
    // they are entries 4 and 5. Too few entries ends the evaluation before any of them is read.
    if (m.sp < n) {
        m.fail(EVAL_INTERNAL);
        return false;
    }
    const std::int32_t lo = m.sp - n + 1;
    // Records are looked at before texts, so an operand that already stands for an error passes
    // that error on and is not judged a second time by the text rule.
    if (const std::int32_t r = m.maxRecord(lo, m.sp)) {
        m.sp = lo;
        m.setError(lo, r);
        return false;
    }
    for (std::int32_t i = lo; i <= m.sp; ++i) {
        if (!m.isText(i)) continue;
        if (rule == Texts::Refuse) {
            m.fail(EVAL_TEXT);
        } else {
            // The stack is cut to the first operand before the error is deferred. The error entry
            // then takes the place a result would have had, and the code that follows finds the
            // depth it expects.
            m.sp = lo;
            m.defer(EVAL_MIXED, lo);
        }
        return false;
    }
    return true;
}

// The result of an n-operand operation.
void result(Machine& m, std::int32_t n, double v) {
    // Drops n - 1 entries and overwrites the first operand: with n = 3 and sp = 7 the value lands
    // in entry 5. Callers must have read all operands by then, because arg counts back from sp.
    m.sp -= n - 1;
    m.setNumber(m.sp, v);
}

// Has the same effect on the stack depth as result, but leaves a domain error with its measure in
// place of a number. An operation must call exactly one of the two, once, or the stack is cut
// twice.
void fault(Machine& m, std::int32_t n, double measure) {
    m.sp -= n - 1;
    m.domain(m.sp, measure);
}

// Operand i of n, counted from 1 at the left, so arg(m, 2, 1) is the left side of a binary
// operator. It holds only while sp still points at the last operand.
double arg(const Machine& m, std::int32_t n, std::int32_t i) { return m.val[m.sp - n + i]; }

// ---- operators ---------------------------------------------------------------------------

void concatenate(Machine& m) {
    // Both operands are copied into strings of their own before the new text is made, so the
    // joined text does not depend on where the old ones are kept.
    const std::int32_t l = m.sp - 1, r = m.sp;
    const std::string right(m.text(r));
    const std::string left(m.text(l));
    const std::int32_t h = m.newText(left + right);
    if (!h) return;
    m.sp = l;
    // The value field of a text entry holds its length in bytes. @STRLEN returns that field
    // without reading the text, so every place that builds a text entry has to fill it.
    m.val[l] = static_cast<double>(left.size() + right.size());
    m.kind[l] = VK_TEXT;
    m.ref[l] = h;
    m.rec[l] = 0;
}

void repeatText(Machine& m) {
    const std::int32_t l = m.sp - 1, r = m.sp;
    const std::string unit(m.text(r));
    // The count is cut to a whole number and never falls below 0: 2.9 times "ab" gives "abab", and
    // -3 times "ab" gives an empty text.
    const double times = std::max(0.0, std::trunc(m.val[l]));
    // The size is tested as a double, before the count is cast to an integer, so a huge count ends
    // the evaluation here. An empty unit skips the test and gets count 0 below, which avoids a
    // long loop that adds nothing.
    if (!unit.empty() && times * static_cast<double>(unit.size()) > 1.0e8) {
        m.fail(EVAL_MEMORY);
        return;
    }
    std::string repeated;
    const auto count = unit.empty() ? 0 : static_cast<std::size_t>(times);
    repeated.reserve(count * unit.size());
    for (std::size_t i = 0; i < count; ++i) repeated += unit;
    const std::int32_t h = m.newText(repeated);
    if (!h) return;
    m.sp = l;
    m.val[l] = static_cast<double>(repeated.size());
    m.kind[l] = VK_TEXT;
    m.ref[l] = h;
    m.rec[l] = 0;
}

// With signPower the power is taken of the absolute base and the sign of the base is put back
// afterwards: -8 with exponent 2 becomes 8, then 64, then -64. Without it the base goes to POWERF
// with its sign.
void power(Machine& m, bool signPower) {
    if (!operands(m, 2, Texts::Mixed)) return;
    double l = arg(m, 2, 1), e = arg(m, 2, 2), explimit = m.state->LNBOUNDLIMIT, r = 0,
           measure = 0;
    const bool negative = signPower && l < 0;
    if (negative) l = -l;
    if (POWERF(&l, &e, &explimit, &r, &measure) != 0) {
        fault(m, 2, measure);
        return;
    }
    result(m, 2, negative ? -std::fabs(r) : r);
}

void compare(Machine& m, std::int32_t op) {
    if (m.sp < 2) {
        m.fail(EVAL_INTERNAL);
        return;
    }
    const std::int32_t l = m.sp - 1, r = m.sp;
    // Either side's deferred error carries through, as in every other operation.
    if (const std::int32_t rec = m.maxRecord(l, r)) {
        m.sp = l;
        m.setError(l, rec);
        return;
    }
    double c = 0;
    // Two texts are ordered by TEXTCOMPARE and two numbers by -1, 0 or 1, so one call of
    // comparisonHolds serves all six operators. For 3 and 5 the order is -1. A text against a
    // number has no order and becomes a deferred mixing error.
    if (m.isText(l) && m.isText(r)) {
        std::int32_t h1 = m.ref[l], h2 = m.ref[r];
        c = TEXTCOMPARE(m.pool, m.state, &h1, &h2);
    } else if (m.isText(l) || m.isText(r)) {
        m.sp = l;
        m.defer(EVAL_MIXED, l);
        return;
    } else {
        c = m.val[l] < m.val[r] ? -1 : (m.val[l] > m.val[r] ? 1 : 0);
    }
    result(m, 2, comparisonHolds(op, c) ? 1 : 0);
}

// Returns true as soon as op belongs to this group, even when the operation failed or deferred an
// error. False means only that the opcode is not one of these, and runFunction then tries the next
// group. The other group functions follow the same rule.
bool binaryOperator(Machine& m, std::int32_t op) {
    switch (op) {
    case OP_ADD:
        // The depth test comes first because the rest reads entry sp - 1. Two texts without
        // records are joined; a text with a number falls through to operands, which defers the
        // mixing error.
        if (m.sp >= 2 && m.maxRecord(m.sp - 1, m.sp) == 0 && m.isText(m.sp - 1) &&
            m.isText(m.sp)) {
            concatenate(m);
            return true;
        }
        if (operands(m, 2, Texts::Mixed)) result(m, 2, arg(m, 2, 1) + arg(m, 2, 2));
        return true;
    case OP_SUB:
        if (operands(m, 2, Texts::Refuse)) result(m, 2, arg(m, 2, 1) - arg(m, 2, 2));
        return true;
    case OP_MUL:
        // Only a number on the left and a text on the right means repetition. A text on the left
        // goes on to operands and ends as a mixing error.
        if (m.sp >= 2 && m.maxRecord(m.sp - 1, m.sp) == 0 && !m.isText(m.sp - 1) &&
            m.isText(m.sp)) {
            repeatText(m);
            return true;
        }
        if (operands(m, 2, Texts::Mixed)) result(m, 2, arg(m, 2, 1) * arg(m, 2, 2));
        return true;
    // The range test multiplies instead of dividing, so it can be made for a divisor of 0. A
    // divisor of absolute value 1 or more cannot enlarge the quotient and needs no test. For 5 / 0
    // the measure is -1.
    case OP_DIV: {
        if (!operands(m, 2, Texts::Mixed)) return true;
        const double l = arg(m, 2, 1), r = arg(m, 2, 2);
        // 0/0 would give no number at all: it is undefined like any other division that
        // leaves the range.
        if (std::fabs(r) < 1 && (std::fabs(l) > m.state->BOUNDLIMIT * std::fabs(r) || r == 0))
            fault(m, 2, -std::fabs(1 - r));
        else
            result(m, 2, l / r);
        return true;
    }
    case OP_POW:
    case OP_POWFN:
        power(m, false);
        return true;
    case OP_SIGNPOWER:
        power(m, true);
        return true;
    case OP_CMPEQ:
    case OP_CMPNE:
    case OP_CMPLE:
    case OP_CMPGE:
    case OP_CMPLT:
    case OP_CMPGT:
        compare(m, op);
        return true;
    case OP_AND:
        // Both sides were evaluated before this opcode runs, so nothing is cut short: an error in
        // the right operand carries through even when the left one is 0. The same goes for OP_OR.
        if (operands(m, 2, Texts::Mixed))
            result(m, 2, arg(m, 2, 1) != 0 && arg(m, 2, 2) != 0 ? 1 : 0);
        return true;
    case OP_OR:
        if (operands(m, 2, Texts::Mixed))
            result(m, 2, arg(m, 2, 1) != 0 || arg(m, 2, 2) != 0 ? 1 : 0);
        return true;
    case OP_MAX:
        if (operands(m, 2, Texts::Refuse)) result(m, 2, std::max(arg(m, 2, 1), arg(m, 2, 2)));
        return true;
    case OP_MIN:
        if (operands(m, 2, Texts::Refuse)) result(m, 2, std::min(arg(m, 2, 1), arg(m, 2, 2)));
        return true;
    default:
        return false;
    }
}

// ---- functions of one operand --------------------------------------------------------------

double normalCdf(Machine& m, double x) {
    // The penalty of the call is added to the running sum of the whole evaluation, not stored with
    // the entry, so it stays even if this value is later dropped by @IF.
    double p = 0, w = 0;
    PNORMCDF(&x, &p, &w);
    m.penalty += w;
    return p;
}

// Text output of @NEWLINE and @NAME, and results that are texts.
void textResult(Machine& m, std::int32_t n, const std::string& t) {
    // The text is made while the operands are still on the stack. If newText gives no handle, the
    // function returns with the stack depth unchanged.
    const std::int32_t h = m.newText(t);
    if (!h) return;
    m.sp -= n - 1;
    m.val[m.sp] = static_cast<double>(t.size());
    m.kind[m.sp] = VK_TEXT;
    m.ref[m.sp] = h;
    m.rec[m.sp] = 0;
}

bool unaryFunction(Machine& m, std::int32_t op) {
    // This first switch only decides whether the opcode belongs here, so that the operand of a
    // foreign opcode is not checked or altered. A new function needs its opcode in both switches:
    // missing from this one it is never reached, missing from the second it leaves its operand
    // unchanged.
    switch (op) {
    case OP_NEGATE:
    case OP_NOT:
    case OP_ABS: case OP_SIN: case OP_COS: case OP_TAN: case OP_LOG: case OP_LOG10:
    case OP_EXP: case OP_SQRT: case OP_ATAN: case OP_ASIN: case OP_ACOS: case OP_SINH:
    case OP_COSH: case OP_TANH: case OP_ASINH: case OP_ACOSH: case OP_ATANH: case OP_SIGN:
    case OP_FLOOR: case OP_INT: case OP_LGM: case OP_PSN: case OP_PSL: case OP_NORMSINV:
    case OP_NORMSDENS: case OP_RAND:
        break;
    default:
        return false;
    }
    const Texts rule = (op == OP_NEGATE || op == OP_NOT) ? Texts::Mixed : Texts::Refuse;
    if (!operands(m, 1, rule)) return true;
    const double x = m.val[m.sp];
    const double inf = m.state->BOUNDLIMIT;
    switch (op) {
    case OP_NEGATE: result(m, 1, -x); break;
    case OP_NOT: result(m, 1, x == 0 ? 1 : 0); break;
    case OP_ABS: result(m, 1, std::fabs(x)); break;
    case OP_SIN: result(m, 1, std::sin(x)); break;
    case OP_COS: result(m, 1, std::cos(x)); break;
    case OP_TAN: result(m, 1, std::tan(x)); break;
    case OP_LOG:
        // The measure x - 1 grows more negative the further x lies below the domain, and is not 0
        // at the edge: x = 0 gives -1 and x = -4 gives -5.
        if (x < kTiny) fault(m, 1, x - 1);
        else result(m, 1, std::log(x));
        break;
    case OP_LOG10:
        if (x < kTiny) fault(m, 1, x - 1);
        else result(m, 1, std::log10(x));
        break;
    case OP_EXP:
        // The exponential saturates instead of overflowing: at or above LNBOUNDLIMIT it gives
        // BOUNDLIMIT, at or below the negative limit its reciprocal, which keeps the result above
        // 0.
        if (x >= m.state->LNBOUNDLIMIT) result(m, 1, inf);
        else if (x <= -m.state->LNBOUNDLIMIT) result(m, 1, 1 / inf);
        else result(m, 1, std::exp(x));
        break;
    case OP_SQRT:
        if (x < 0) fault(m, 1, x - 1);
        else result(m, 1, std::sqrt(x));
        break;
    case OP_ATAN: result(m, 1, std::atan(x)); break;
    case OP_ASIN:
    case OP_ACOS:
        // Outside [-1, 1] there is no angle: undefined rather than a value that is no number.
        if (std::fabs(x) > 1) fault(m, 1, 1 - std::fabs(x));
        else result(m, 1, op == OP_ASIN ? std::asin(x) : std::acos(x));
        break;
    case OP_SINH: result(m, 1, std::sinh(x)); break;
    case OP_COSH: result(m, 1, std::cosh(x)); break;
    case OP_TANH: result(m, 1, std::tanh(x)); break;
    case OP_ASINH: result(m, 1, std::asinh(x)); break;
    case OP_ACOSH:
        if (x <= 1) fault(m, 1, x - 1.1);
        else result(m, 1, std::acosh(x));
        break;
    case OP_ATANH:
        // The end points are excluded as well, because the inverse hyperbolic tangent is infinite
        // at -1 and at 1.
        if (x <= -1 || x >= 1) fault(m, 1, -std::fabs(x));
        else result(m, 1, std::atanh(x));
        break;
    case OP_SIGN:
        m.penalty += x;
        result(m, 1, x > 0 ? 1 : (x < 0 ? -1 : 0));
        break;
    case OP_FLOOR: {
        double v = x, y = 0;
        std::int32_t w = 0;
        INTPARTF(&v, &y, &w);
        result(m, 1, y);
        break;
    }
    case OP_INT: {
        double v = x;
        result(m, 1, INTF(&v));
        break;
    }
    case OP_LGM: {
        double v = x, r = 0, f = 0;
        LGAMMA(&v, &r, &f);
        if (f != 0) fault(m, 1, -std::fabs(f) - 1);
        else result(m, 1, r);
        break;
    }
    case OP_PSN: result(m, 1, normalCdf(m, x)); break;
    case OP_PSL: {
        double v = x, p = 0, w = 0;
        PNORMCDF(&v, &p, &w);
        // The linear loss of the standard normal distribution: density at x minus x times the
        // upper tail. The factor is 1 / sqrt(2 pi), so x = 0 gives about 0.3989.
        result(m, 1, 0.3989422803 * std::exp(-x * x / 2) - x * (1 - p));
        break;
    }
    case OP_NORMSINV: {
        double v = x;
        // A probability outside [0, 1] is measured by its distance from 0.5, so both sides count
        // alike: 1.2 and -0.2 both give -0.7. The ends 0 and 1 themselves go on to NORMSINVF.
        if (x < 0) fault(m, 1, x - 0.5);
        else if (x > 1) fault(m, 1, 0.5 - x);
        else result(m, 1, NORMSINVF(&v));
        break;
    }
    case OP_NORMSDENS: {
        double v = x;
        result(m, 1, NORMSDENSF(&v));
        break;
    }
    case OP_RAND: {
        double seed = x, r = 0;
        RANDGEN(&seed, &r);
        result(m, 1, r);
        break;
    }
    default: break;
    }
    return true;
}

// ---- references, texts and solution values -------------------------------------------------

bool isReference(const Machine& m, std::int32_t i) {
    return m.kind[i] == VK_VARREF || m.kind[i] == VK_ROWREF;
}

void nameOf(Machine& m) {
    if (m.sp < 1) return m.fail(EVAL_INTERNAL);
    // With one operand the entry already lies where the result belongs, so an operand that carries
    // a record is left untouched and passes as the result.
    if (m.hasRecord(m.sp)) return;
    if (!isReference(m, m.sp)) {
        m.state->ERRINT1 = 4;
        m.defer(EVAL_NOREF, m.sp);
        return;
    }
    const std::string name = m.kind[m.sp] == VK_VARREF
                                 ? msgfmt::variableName(m.pool, m.state, m.ref[m.sp], 799)
                                 : msgfmt::rowName(m.pool, m.state, m.ref[m.sp], 799);
    textResult(m, 1, name);
}

void dualOf(Machine& m) {
    if (m.sp < 1) return m.fail(EVAL_INTERNAL);
    if (m.hasRecord(m.sp)) return;
    if (!isReference(m, m.sp)) return m.fail(EVAL_TEXT);
    // A reference is present but no dual values were computed: this is deferred, while an operand
    // that is no reference ends the evaluation above. After this test a variable gives its reduced
    // cost and a row its dual price.
    if (m.state->OPTIONCOPIES.DUALCO == 0) {
        m.defer(EVAL_NODUAL, m.sp);
        return;
    }
    const bool var = m.kind[m.sp] == VK_VARREF;
    result(m, 1, var ? variableReducedCost(m.pool, m.state, m.ref[m.sp])
                     : rowDualPrice(m.pool, m.state, m.ref[m.sp]));
}

void rangeOf(Machine& m, bool up) {
    if (m.sp < 1) return m.fail(EVAL_INTERNAL);
    if (m.hasRecord(m.sp)) return;
    if (!isReference(m, m.sp)) {
        // ERRINT1 tells the two range functions apart, 2 for up and 3 for down; @NAME uses 4 for
        // the same status.
        m.state->ERRINT1 = up ? 2 : 3;
        m.defer(EVAL_NOREF, m.sp);
        return;
    }
    double v = 0;
    // objectRange stands last so that it is asked only when DUALCO is 2 and the model has no
    // integer variables. Whichever condition fails, the outcome is the same deferred error.
    if (m.state->OPTIONCOPIES.DUALCO != 2 || m.state->NUMINTVARS > 0 ||
        !objectRange(m.pool, m.state, m.kind[m.sp] == VK_VARREF, m.ref[m.sp], up, v)) {
        m.defer(EVAL_NORANGE, m.sp);
        return;
    }
    result(m, 1, v);
}

void newlines(Machine& m) {
    if (m.sp < 1) return m.fail(EVAL_INTERNAL);
    if (m.hasRecord(m.sp)) return;
    if (m.kind[m.sp] != VK_NUMBER) return m.fail(EVAL_TEXT);
    const double x = m.val[m.sp];
    // Clamping before the cast keeps the count in integer range and the text short: 3.7 gives 3
    // line ends, a negative number none, and 300 gives 256.
    const std::int32_t n = static_cast<std::int32_t>(std::clamp(std::trunc(x), 0.0, 256.0));
    const std::string one = (m.flags & 1) ? "\n" : "\r\n";
    std::string t;
    for (std::int32_t i = 0; i < n; ++i) t += one;
    textResult(m, 1, t);
}

void stringLength(Machine& m) {
    if (m.sp < 1) return m.fail(EVAL_INTERNAL);
    if (m.hasRecord(m.sp)) return;
    if (!m.isText(m.sp)) return m.fail(EVAL_STRLEN);
    result(m, 1, m.val[m.sp]);
}

void scenarioProbability(Machine& m) {
    if (!operands(m, 1, Texts::Refuse)) return;
    const double x = m.val[m.sp];
    double p = 0;
    const KSMTYPE* s = m.state;
    // Whatever does not name an existing scenario has probability 0 and is no error. Scenarios
    // count from 1 here and from 0 in the lookup, so x = 3 asks for index 2.
    if (s->GENSTATE > 0 && s->NUMSCENARIOS > 0 && x >= 1 && x <= s->NUMSCENARIOS &&
        std::fabs(x - std::trunc(x)) <= 1e-6)
        p = scenarioProbabilityOf(m.pool, m.state, static_cast<std::int32_t>(x) - 1);
    result(m, 1, p);
}

// @FORMAT: one of the operands is the format, the other the value.
void format(Machine& m) {
    if (m.sp < 2) return m.fail(EVAL_INTERNAL);
    const std::int32_t l = m.sp - 1, r = m.sp;
    if (const std::int32_t rec = m.maxRecord(l, r)) {
        m.sp = l;
        m.setError(l, rec);
        return;
    }
    // Brings an operand into the form of a format and lets CHKFMTSPEC judge it. Leading blanks go
    // and one percent sign is put in front if needed, so "  8.2f" and "%8.2f" both become "%8.2f".
    // The flag is -1 when the other operand is a number and 0 when it is a text.
    const auto tryFormat = [&](std::int32_t f, std::int32_t other, std::string& pattern) {
        std::string t(m.text(f).substr(0, 32));
        std::size_t b = 0;
        while (b < t.size() && t[b] == ' ') ++b;
        if (b < t.size() && t[b] == '%') ++b;
        pattern = "%" + t.substr(b, 31);
        std::int32_t numeric = m.isText(other) ? 0 : -1;
        return CHKFMTSPEC(pattern.data(), &numeric) != 0;
    };
    std::string pattern;
    std::int32_t fmt = 0;
    // The right operand is tried first, so it wins when both are texts that could serve as
    // formats. The pattern comes from an operand, so it must be accepted here before it reaches
    // the formatting calls. Entries count from 1, which leaves 0 free to mean that none was
    // usable.
    if (m.isText(r) && tryFormat(r, l, pattern)) fmt = r;
    else if (m.isText(l) && tryFormat(l, r, pattern)) fmt = l;
    if (fmt == 0) return m.fail(EVAL_FORMAT);
    const std::int32_t other = fmt == r ? l : r;
    std::array<char, FMT_BUFLEN + 1> buffer{};
    std::int32_t len = 0;
    if (m.isText(other)) {
        const std::string value(m.text(other).substr(0, 799));
        const std::int32_t n = static_cast<std::int32_t>(value.size());
        len = FMTSPRINTF2(buffer.data(), pattern.c_str(), value.c_str(), &n);
    } else {
        const double v = m.val[other];
        len = FMTDBL(buffer.data(), pattern.c_str(), &v);
    }
    // A negative length from the formatting call is taken as 0 and gives an empty text.
    textResult(m, 2, std::string(buffer.data(), static_cast<std::size_t>(std::max(0, len))));
}

// A distribution function through the distribution evaluator; the n operands become
// its value.
void distribution(Machine& m, std::int32_t n, std::int32_t code, std::array<double, 3> params,
                  double x, std::int32_t fn) {
    std::int32_t st = 0;
    const double v = distributionValue(m.state, code, params.data(), fn, x, st);
    if (st == 1) return m.fail(EVAL_DISTR);
    if (st != 0) {
        // Parameters a family does not use are passed as 0.5 and so add nothing to the measure.
        // One parameter of -3 gives -(3.5 + 0 + 0) = -3.5.
        fault(m, n, -(std::fabs(0.5 - params[0]) + std::fabs(0.5 - params[1]) +
                      std::fabs(0.5 - params[2])));
        return;
    }
    result(m, n, v);
}

// ---- functions of two or more operands ------------------------------------------------------

bool twoOperandFunction(Machine& m, std::int32_t op) {
    switch (op) {
    case OP_FPA: case OP_FPL: case OP_PEL: case OP_PEB: case OP_PPS: case OP_PPL: case OP_PTD:
    case OP_PCX: case OP_WRAP: case OP_MOD: case OP_ATAN2: case OP_EXPOINV: case OP_LOGB:
    case OP_ROUND: case OP_ROUNDUP: case OP_ROUNDDOWN: case OP_LMTD: case OP_RLMTD:
        break;
    default:
        return false;
    }
    const Texts rule = (op == OP_MOD || op == OP_LMTD || op == OP_RLMTD) ? Texts::Mixed
                                                                          : Texts::Refuse;
    if (!operands(m, 2, rule)) return true;
    double l = arg(m, 2, 1), r = arg(m, 2, 2);
    switch (op) {
    case OP_FPA:
    case OP_FPL:
        if (l < 0 || r < 0) {
            fault(m, 2, -std::fabs(r - 0.1) - std::fabs(l - 0.1));
        } else if (op == OP_FPL) {
            result(m, 2, std::pow(1 + l, -r));
        } else {
            // Present value of 1 per period at rate l over r periods. At rate 0 the formula would
            // divide by 0, and its limit r is used. A rate of 0.1 over 2 periods gives about
            // 1.7355.
            result(m, 2, l == 0 ? r : (1 - std::pow(1 + l, -r)) / l);
        }
        break;
    case OP_PEL:
    case OP_PEB:
    case OP_PPS:
    case OP_PPL: {
        double v = 0, w = 0, w2 = 0, w3 = 0, loss = 0;
        if (op == OP_PEL) ERLLOSS(&l, &r, &v, &w);
        else if (op == OP_PEB) ERLBUSY(&l, &r, &v, &w);
        else {
            POISCDF(&l, &r, &v, &w, &w2, &loss, &w3);
            if (op == OP_PPL) v = loss;
        }
        // Written as a negated comparison so that a value that is no number also counts as a
        // fault, while a tiny negative rounding error passes.
        if (!(v > -kTiny)) fault(m, 2, v - 1);
        else result(m, 2, v);
        break;
    }
    case OP_PTD:
        distribution(m, 2, 814, {l, 0.5, 0.5}, r, 2);
        break;
    case OP_PCX:
        distribution(m, 2, 803, {l, 0.5, 0.5}, r, 2);
        break;
    case OP_WRAP:
        if (r < kTiny) {
            fault(m, 2, r - 1);
        } else {
            // Wraps l into the range that starts at 1. With r = 5, l = 12 gives fmod(11, 5) + 1 =
            // 2. fmod keeps the sign of its first argument, so l = 0 gives 0 and the next line
            // lifts it to 5.
            double v = std::fmod(l - 1, r) + 1;
            if (v < 1) v += r;
            result(m, 2, v);
        }
        break;
    case OP_MOD:
        if (std::fabs(r) < kTiny) {
            fault(m, 2, -std::fabs(r - 1));
        } else {
            double v = 0;
            MODULOF(&l, &r, &v);
            result(m, 2, v);
        }
        break;
    case OP_ATAN2:
        // The first operand is the x coordinate and the second the y coordinate, the reverse of
        // std::atan2. The origin has no direction and is a fault.
        if (l == 0 && r == 0) fault(m, 2, -std::fabs(r - 1) - std::fabs(l - 1));
        else result(m, 2, std::atan2(r, l));
        break;
    case OP_EXPOINV: {
        std::int32_t err = 0;
        const double v = (l < 0 || r < 0) ? 0 : EXPOINVF(&l, &r, &err);
        if (l < 0 || r < 0 || err != 0) fault(m, 2, std::min(l, 0.0) + std::min(r, 0.0));
        else result(m, 2, v);
        break;
    }
    case OP_LOGB:
        // The second operand is the base: 8 and 2 give 3. Base 1 is excluded because its logarithm
        // is 0 and would be the divisor.
        if (l <= 0 || r <= 0 || r == 1)
            fault(m, 2, std::min(l, 0.0) + std::min(r, 0.0) - (r == 1 ? std::fabs(r - 2) : 0));
        else
            result(m, 2, std::log(l) / std::log(r));
        break;
    case OP_ROUND: result(m, 2, ROUNDF(&l, &r)); break;
    case OP_ROUNDUP: result(m, 2, ROUNDUPF(&l, &r)); break;
    case OP_ROUNDDOWN: result(m, 2, ROUNDDOWNF(&l, &r)); break;
    case OP_LMTD:
    case OP_RLMTD: {
        double v = 0;
        const std::int32_t code = op == OP_LMTD ? LMTDF(&l, &r, &v) : RLMTDF(&l, &r, &v);
        if (code != 0) {
            m.sp -= 1;
            m.defer(EVAL_DOMAIN, m.sp);
        } else {
            result(m, 2, v);
        }
        break;
    }
    default: break;
    }
    return true;
}

void ifFunction(Machine& m) {
    if (m.sp < 3) return m.fail(EVAL_INTERNAL);
    const std::int32_t c = m.sp - 2;
    if (m.isText(c)) return m.fail(EVAL_TEXT);
    // Both branches were evaluated already and lie above the condition; copyEntry still reads them
    // after sp is lowered. Only the record of the condition is checked, so an error in the branch
    // not chosen disappears, while one in the chosen branch is copied along. Operands 0, 5, 7 give
    // 7.
    m.sp = c;
    if (m.hasRecord(c)) return;
    m.copyEntry(c, m.val[c] != 0 ? c + 1 : c + 2);
}

bool manyOperandFunction(Machine& m, std::int32_t op) {
    std::int32_t n = 0;
    switch (op) {
    case OP_PBN: case OP_PFS: case OP_PFD: case OP_NORMINV: case OP_UNIFINV: n = 3; break;
    case OP_PHG: case OP_TRIAINV: n = 4; break;
    default: return false;
    }
    if (!operands(m, n, Texts::Refuse)) return true;
    double a1 = arg(m, n, 1), a2 = arg(m, n, 2), a3 = arg(m, n, 3);
    double a4 = n > 3 ? arg(m, n, 4) : 0;
    double v = 0, w = 0;
    switch (op) {
    case OP_PBN:
        BINOCDF(&a2, &a1, &a3, &v, &w);
        // The penalty is added before the result is tested, so it counts even when the value is
        // turned into a fault.
        m.penalty += w;
        if (v < 0) fault(m, n, v - 1);
        else result(m, n, v);
        break;
    case OP_PFS:
        FINSOURCE(&a2, &a3, &a1, &v, &w);
        m.penalty += w;
        if (v < 0) fault(m, n, v - 1);
        else result(m, n, v);
        break;
    case OP_PFD:
        distribution(m, n, 805, {a1, a2, 0.5}, a3, 2);
        break;
    case OP_PHG:
        HYPGCDF(&a1, &a2, &a3, &a4, &v, &w);
        m.penalty += w;
        if (!(v > -kTiny)) fault(m, n, -std::fabs(v) - 1);
        else result(m, n, v);
        break;
    case OP_NORMINV: {
        std::int32_t err = 0;
        if (a1 > 1) fault(m, n, -std::fabs(0.5 - a1));
        else if (a1 < 0) fault(m, n, -std::fabs(a1 - 0.5));
        else if (a3 < 0) fault(m, n, a3 - 1);
        else {
            v = NORMINVF(&a1, &a2, &a3, &err);
            if (err != 0) fault(m, n, -2 * std::fabs(a1 - 0.5) - std::fabs(a3 - 1));
            else result(m, n, v);
        }
        break;
    }
    case OP_UNIFINV: {
        const double measure =
            (a2 > a3 ? a3 - a2 : 0) + (a1 > 1 ? 0.5 - a1 : 0) + (a1 < 0 ? -0.5 - a1 : 0);
        std::int32_t err = 0;
        if (measure != 0) {
            fault(m, n, measure);
        } else {
            v = UNIFINVF(&a1, &a2, &a3, &err);
            if (err != 0) fault(m, n, -1);
            else result(m, n, v);
        }
        break;
    }
    case OP_TRIAINV: {
        // Each violated condition adds a negative amount, so violations cannot cancel out and 0
        // means valid input. The operands must satisfy a2 <= a3 <= a4; with a1 = 0.5 and 0, 12, 10
        // the measure is -2.
        double measure = 0;
        if (a1 < 0) measure += a1 - 0.5;
        if (a1 > 1) measure += 0.5 - a1;
        if (a2 > a4) measure += a4 - a2;
        if (a3 < a2) measure += a3 - a2;
        if (a3 > a4) measure += a4 - a3;
        if (measure != 0) fault(m, n, measure);
        else result(m, n, TRIANINVF(&a1, &a2, &a3, &a4));
        break;
    }
    default: break;
    }
    return true;
}

bool listFunction(Machine& m, std::int32_t op) {
    if (op != OP_SMAX && op != OP_SMIN && op != OP_USER && op != OP_MULTINV) return false;
    const std::int32_t n = m.at(m.ip + 1);
    m.ip += 1;  // the count word; the caller steps past the opcode
    if (n < 1) {
        // A user function may take no operands. There is then no entry to overwrite, so its value
        // is pushed instead of going through result.
        if (op == OP_USER) {
            double none = 0;
            m.push(userFunction(m.state, 0, &none));
        } else {
            m.fail(EVAL_INTERNAL);
        }
        return true;
    }
    if (!operands(m, n, Texts::Refuse)) return true;
    const std::int32_t lo = m.sp - n + 1;
    switch (op) {
    case OP_SMAX:
    case OP_SMIN: {
        double v = m.val[lo];
        for (std::int32_t i = lo + 1; i <= m.sp; ++i)
            v = op == OP_SMAX ? std::max(v, m.val[i]) : std::min(v, m.val[i]);
        result(m, n, v);
        break;
    }
    case OP_USER: {
        // The function gets a copy of the operands, so it cannot change the stack through the
        // pointer. operands has already made sure that n entries are there, which bounds n.
        std::array<double, EVAL_MAXSTACK + 1> values{};
        for (std::int32_t i = 0; i < n; ++i) values[i] = m.val[lo + i];
        result(m, n, userFunction(m.state, n, values.data()));
        break;
    }
    default: {  // MULTINV
        // The operands are p, then k probabilities, then k values. Probabilities are added until
        // the sum reaches p, and j counts them. With p = 0.6, probabilities 0.5, 0.3, 0.2 and
        // values 10, 20, 30, j ends at 2 and the result is 20.
        const std::int32_t k = (n - 1) / 2;
        const double p = m.val[lo];
        if (p < 0 || p > 1 || k < 1) {
            fault(m, n, -std::fabs(p - 0.5));
            break;
        }
        double sum = 0;
        std::int32_t j = 0;
        bool bad = false;
        while (j < k && (j == 0 ? p > 0 : sum < p)) {
            const double pj = m.val[lo + 1 + j];
            if (pj < 0 || pj > 1) {
                fault(m, n, -std::fabs(pj - 0.5));
                // The break leaves only the loop, and fault has already cut the stack; the flag
                // keeps result from cutting it again.
                bad = true;
                break;
            }
            sum += pj;
            ++j;
            if (sum >= p) break;
        }
        // The values start at lo + k + 1. With p = 0 the loop does not run, and the maximum picks
        // the first value; when the probabilities add up to less than p, j = k picks the last.
        if (!bad) result(m, n, m.val[lo + k + std::max(1, j)]);
        break;
    }
    }
    return true;
}

bool dateFunction(Machine& m, std::int32_t op) {
    if (op == OP_YMD2STM) {
        if (!operands(m, 6, Texts::Refuse)) return true;
        std::array<double, 6> v{};
        for (std::int32_t i = 0; i < 6; ++i) v[i] = arg(m, 6, i + 1);
        double fractions = 0;
        // The first five operands must be whole numbers; only the seconds may have a fraction. The
        // measure is the sum of the fractional parts, so a month of 2.5 gives -0.5.
        for (std::int32_t i = 0; i < 5; ++i) fractions += std::fabs(v[i] - std::trunc(v[i]));
        if (fractions != 0) {
            fault(m, 6, -fractions);
            return true;
        }
        const auto whole = [](double x) {
            // A double outside the integer range may not be cast, so it is clamped first and
            // YMDHMS2STM decides whether the date is acceptable.
            return static_cast<std::int32_t>(std::clamp(x, -2147483640.0, 2147483640.0));
        };
        std::int32_t y = whole(v[0]), mo = whole(v[1]), d = whole(v[2]), h = whole(v[3]),
                     mi = whole(v[4]);
        double sec = v[5], t = 0;
        if ((YMDHMS2STM(m.state, &y, &mo, &d, &h, &mi, &sec, &t) & 1) == 0) {
            double sum = 0;
            for (double x : v) sum += std::fabs(x - 1);
            fault(m, 6, -sum);
        } else {
            result(m, 6, t);
        }
        return true;
    }
    if (op < OP_STM2YR || op > OP_STM2DWK) return false;
    if (!operands(m, 1, Texts::Refuse)) return true;
    double t = m.val[m.sp], sec = 0;
    std::int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, wd = 0;
    if ((STM2DMY(m.state, &t, &y, &mo, &d, &h, &mi, &sec, &wd) & 1) == 0) {
        fault(m, 1, -std::fabs(t));
        return true;
    }
    // The time is split once and the opcode's distance from OP_STM2YR picks the part. The opcodes
    // up to OP_STM2DWK must therefore stay in the order of this array.
    const double parts[] = {double(y), double(mo), double(d), double(h), double(mi), sec, double(wd)};
    result(m, 1, parts[op - OP_STM2YR]);
    return true;
}

// ---- set functions ---------------------------------------------------------------------------

void deferUnready(Machine& m, std::int32_t q, std::int32_t n) {
    m.state->ERRINT1 = q;
    // The error needs an entry to sit in. @SIZE has no operands, so one is pushed for it;
    // otherwise the n operands shrink to one.
    if (n == 0) {
        if (!m.push(0)) return;
    } else {
        m.sp -= n - 1;
    }
    m.defer(EVAL_RESOLVE, m.sp);
}

bool setFunction(Machine& m, std::int32_t op) {
    if (op != OP_SIZE && op != OP_IN && op != OP_INDEX) return false;
    std::int32_t q = m.at(m.ip + 1);
    m.ip += 1;
    if (op == OP_SIZE) {
        if (!m.setReady(q)) return deferUnready(m, q, 0), true;
        m.push(m.memberCount(q));
        return true;
    }
    // Without a set number the operand must be a text, which is looked up with owner 0; the result
    // is what findPrimitiveMember returns for it.
    if (q < 1) {
        if (m.sp < 1) return m.fail(EVAL_INTERNAL), true;
        if (m.hasRecord(m.sp)) return true;
        if (!m.isText(m.sp)) return m.fail(EVAL_TEXT), true;
        result(m, 1, findPrimitiveMember(m.pool, m.state, 0, m.text(m.sp)));
        return true;
    }
    const std::int32_t dim = m.setDimension(q);
    // A set of dimension 0 still takes one operand, its member's position; otherwise there is one
    // operand for each index place.
    const std::int32_t n = std::max(1, dim);
    if (m.sp < n) return m.fail(EVAL_INTERNAL), true;
    if (!m.setReady(q)) return deferUnready(m, q, n), true;
    const std::int32_t lo = m.sp - n + 1;
    if (const std::int32_t r = m.maxRecord(lo, m.sp)) {
        m.sp = lo;
        m.setError(lo, r);
        return true;
    }
    // A member named by a text stands for its position in the set of that index place.
    const std::int32_t pstart = m.intWord(m.state->SETPARENTSTART, q);
    for (std::int32_t i = lo; i <= m.sp; ++i) {
        if (!m.isText(i)) continue;
        // With dimension 2 and lo = 3, a text in entry 4 is looked up in the parent stored at
        // pstart + 1. The number replaces the text in place, so the membership test below sees
        // numbers only.
        const std::int32_t owner =
            dim == 0 ? q : m.intWord(m.state->SETPARENTS, pstart + (i - lo));
        m.setNumber(i, findPrimitiveMember(m.pool, m.state, owner, m.text(i)));
    }
    double member = 0;
    if (dim == 0) {
        const double v = std::round(m.val[m.sp]);
        if (v >= 1 && v <= m.memberCount(q)) member = v;
    } else {
        std::int32_t zero = 0, mode = 0, depth = m.sp, pos = 0;
        MEMBERPOS(m.pool, m.state, &zero, &q, &mode, m.val.data() + 1, m.kind.data() + 1, &depth,
                  &pos);
        // MEMBERPOS counts in index words, n to a member, and this turns the word position into a
        // member number: with n = 2, position 1 gives 1 and position 3 gives 2.
        if (pos > 0) member = (pos - 1 + n) / n;
    }
    // Member 0 means not found, so @INDEX returns 0 and @IN returns 0 for the same operands.
    result(m, n, op == OP_INDEX ? member : (member > 0 ? 1 : 0));
    return true;
}

// ---- distribution functions ------------------------------------------------------------------

struct Family {
    // The number the distribution evaluator knows the family by, and how many parameters it takes,
    // not counting the point x.
    std::int32_t code, parameters;
};
// Indexed by the opcode's distance from the first one of its block, with the same table for
// densities, inverses and distribution functions. The order is that of the opcodes, not of the
// codes (810 stands before 809), so sorting it would pair opcodes with wrong families.
constexpr std::array<Family, 22> kFamilies = {{{801, 2}, {802, 2}, {803, 1}, {804, 1}, {805, 2},
                                               {806, 2}, {807, 2}, {808, 2}, {810, 2}, {809, 2},
                                               {811, 2}, {812, 2}, {814, 1}, {815, 3}, {816, 2},
                                               {817, 2}, {701, 2}, {705, 1}, {708, 3}, {707, 1},
                                               {704, 2}, {706, 1}}};

bool distributionFunction(Machine& m, std::int32_t op) {
    if (op < OP_PBETAPDF || op > OP_PSMSTCDF) return false;
    Family family{};
    std::int32_t fn = 0;  // 1 density, 2 distribution function, 3 inverse
    // The blocks are told apart by upper bounds alone, so this chain relies on the opcodes being
    // numbered densities first, then inverses, then distribution functions, then the two extra
    // families.
    if (op <= OP_PPOISPDF) {
        family = kFamilies[static_cast<std::size_t>(op - OP_PBETAPDF)];
        fn = 1;
    } else if (op <= OP_PPOISINV) {
        family = kFamilies[static_cast<std::size_t>(op - OP_PBETAINV)];
        fn = 3;
    } else if (op <= OP_PPOISCDF) {
        family = kFamilies[static_cast<std::size_t>(op - OP_PBETACDF)];
        fn = 2;
    } else if (op <= OP_PBTBNCDF) {
        family = {819, 3};
        fn = op == OP_PBTBNPDF ? 1 : (op == OP_PBTBNINV ? 3 : 2);
    } else {
        family = {820, 1};
        fn = op == OP_PSMSTPDF ? 1 : (op == OP_PSMSTINV ? 3 : 2);
    }
    // The point x is the last operand, after the parameters: a family with 2 parameters takes 3
    // operands.
    const std::int32_t n = family.parameters + 1;
    if (!operands(m, n, Texts::Refuse)) return true;
    std::array<double, 3> params = {0.5, 0.5, 0.5};
    for (std::int32_t i = 0; i < family.parameters; ++i) params[i] = arg(m, n, i + 1);
    double x = arg(m, n, n);
    if (op == OP_PNORMINV) {
        // The argument of an inverse is a probability. It is tested here, before the evaluator is
        // called, and the measure comes from x itself: 1.25 gives -0.75.
        if (x > 1) return fault(m, n, -std::fabs(0.5 - x)), true;
        if (x < 0) return fault(m, n, -std::fabs(x - 0.5)), true;
        if (params[1] < 0) return fault(m, n, x - 1), true;
    }
    distribution(m, n, family.code, params, x, fn);
    return true;
}

// These take no operands and so add one entry to the stack. The opcode counts as handled even if
// the push is refused.
bool constantFunction(Machine& m, std::int32_t op) {
    KSMTYPE* s = m.state;
    switch (op) {
    case OP_STATUS: m.push(solutionStatusCode(s)); return true;
    case OP_ITERS: m.push(s->LASTITERS); return true;
    case OP_PI: m.push(3.141592653589793); return true;
    case OP_TIME: m.push(runTimeSeconds(s)); return true;
    case OP_OBJBND: m.push(s->LASTBOUND); return true;
    case OP_SPNMSCEN: m.push(s->NUMSCENARIOS); return true;
    case OP_STMNOW: m.push(TIMENOW(s)); return true;
    default: return false;
    }
}

}  // namespace

bool runFunction(Machine& m, std::int32_t op) {
    const std::int32_t start = m.ip;
    bool handled = true;
    switch (op) {
    case OP_SQR:
        if (m.sp < 1) {
            m.fail(EVAL_INTERNAL);
            break;
        }
        if (m.hasRecord(m.sp)) break;
        // Squares by pushing a copy of the operand and running the multiplication, so texts and
        // records follow the rules of OP_MUL. This needs one free stack entry for a moment.
        if (m.push(0)) {
            m.copyEntry(m.sp, m.sp - 1);
            binaryOperator(m, OP_MUL);
        }
        break;
    case OP_IF: ifFunction(m); break;
    case OP_STRLEN: stringLength(m); break;
    case OP_NEWLINE: newlines(m); break;
    case OP_NAME: nameOf(m); break;
    case OP_DUAL: dualOf(m); break;
    case OP_RANGEU: rangeOf(m, true); break;
    case OP_RANGED: rangeOf(m, false); break;
    case OP_SPPRSCEN: scenarioProbability(m); break;
    case OP_FORMAT: format(m); break;
    default:
        // The first group that knows the opcode ends the chain. list and set functions move ip
        // only after they have recognised op, so an unknown opcode returns false with ip where it
        // was.
        handled = binaryOperator(m, op) || unaryFunction(m, op) || twoOperandFunction(m, op) ||
                  manyOperandFunction(m, op) || listFunction(m, op) || dateFunction(m, op) ||
                  setFunction(m, op) || distributionFunction(m, op) || constantFunction(m, op);
        break;
    }
    if (!handled) return false;
    // Step past the opcode; list and set functions have moved past their operand word.
    m.ip = std::max(m.ip, start) + 1;
    return true;
}

}  // namespace evalexpr
