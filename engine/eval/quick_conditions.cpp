/*
 * Turns a postfix condition into a short list of decoded steps and runs that list over a local
 * stack of doubles, so that many argument sets can be tried without decoding the code again. Stack
 * depth and operand words are checked once while preparing, which is why the run does not check
 * for overflow. The run stops with false on a division, power, modulus or root it will not
 * compute. Preparing must have succeeded before a value is asked for.
 */
#include "engine/eval/quick_conditions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/compiler/instruction_code.h"
#include "engine/eval/expression_evaluator.h"
#include "numerics/inverse_and_rounding.h"
#include "numerics/language_arithmetic.h"

namespace evalexpr {
namespace {

constexpr double kTiny = 1e-30;
// The run's stack has one entry more than this, because its index 0 is not used for operands.
constexpr std::int32_t kMaxDepth = 64;

// Operands taken and results left by each operation this form runs; -1 for others.
std::int32_t operandsOf(std::int32_t op) {
    switch (op) {
    case OP_PUSHN: case OP_PUSHATX: return 0;
    case OP_NEGATE: case OP_NOT: case OP_ABS: case OP_SIGN: case OP_FLOOR: case OP_INT:
    case OP_SQRT: case OP_SQR:
        return 1;
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_POW: case OP_CMPEQ:
    case OP_CMPNE: case OP_CMPLE: case OP_CMPGE: case OP_CMPLT: case OP_CMPGT: case OP_AND:
    case OP_OR: case OP_MOD:
        return 2;
    case OP_IF: return 3;
    // The -1 makes prepare() refuse the code. An operation added above also needs its case in
    // kindOf(), or it would run as a comparison.
    default: return -1;
    }
}

}  // namespace

QuickCode::Kind QuickCode::kindOf(std::int32_t op) {
    using K = QuickCode::Kind;
    switch (op) {
    case OP_PUSHN: return K::Number;
    case OP_PUSHATX: return K::Argument;
    case OP_NEGATE: return K::Negate;
    case OP_NOT: return K::Not;
    case OP_ABS: return K::Abs;
    case OP_SIGN: return K::Sign;
    case OP_FLOOR: return K::Floor;
    case OP_INT: return K::Int;
    case OP_SQRT: return K::Sqrt;
    case OP_SQR: return K::Sqr;
    case OP_ADD: return K::Add;
    case OP_SUB: return K::Sub;
    case OP_MUL: return K::Mul;
    case OP_DIV: return K::Div;
    case OP_POW: return K::Pow;
    case OP_MOD: return K::Mod;
    case OP_AND: return K::And;
    case OP_OR: return K::Or;
    case OP_IF: return K::If;
    // The six comparisons share one kind; Step::op keeps the opcode that tells them apart.
    default: return K::Compare;  // operandsOf() admits no other
    }
}

// Clears the earlier steps first, so one object can be prepared again. After false the list may be
// partly filled and must not be run.
bool QuickCode::prepare(KSMTYPE* state, std::span<const std::int32_t> code) {
    steps_.clear();
    depth_ = 0;
    if (!selfContained(state, code)) return false;
    // Both limits are copied here, so a later change in state has no effect until the next
    // prepare().
    divLimit_ = state->BOUNDLIMIT;
    powLimit_ = state->LNBOUNDLIMIT;
    std::int32_t depth = 0;
    for (std::size_t p = 0; p < code.size();) {
        const std::int32_t op = code[p];
        if (op == OP_NOPPAREN) {
            p += 2;
            continue;
        }
        const std::int32_t n = operandsOf(op);
        // Refusing too few operands here keeps the run from reading below its stack.
        if (n < 0 || depth < n) return false;
        Step s;
        s.op = op;
        s.kind = kindOf(op);
        // IF takes three and leaves one, so 2. The -1 a push gets is never used, as value()
        // handles pushes before it.
        s.pops = n - 1;
        if (op == OP_PUSHN) {
            const auto words = static_cast<std::size_t>(std::max(0, state->WORDSPERDBL));
            // The last word of the number is at p + words, which must still lie inside the code.
            if (p + words >= code.size()) return false;
            GETINLINEDBL(state, code.data() + p + 1, &s.number);
            p += 1 + words;
        } else if (op == OP_PUSHATX) {
            if (p + 1 >= code.size()) return false;
            s.arg = code[p + 1];
            p += 2;
        } else {
            p += 1;
        }
        depth += 1 - n;
        if (depth > kMaxDepth) return false;
        // Counts the stack before constants are folded into operations, so the run needs this many
        // entries at most.
        depth_ = std::max(depth_, depth);
        // A binary operation on a number just pushed takes it as its own operand.
        if (n == 2 && !steps_.empty() && steps_.back().kind == Kind::Number) {
            // With argument 1 as x, "x 3 -" becomes two steps: push x, then subtract the constant
            // 3. Nothing is popped, since the result replaces x.
            s.number = steps_.back().number;
            s.constant = true;
            s.pops = 0;
            steps_.back() = s;
            continue;
        }
        // The same for a number pushed before an argument, where the order of the operands
        // does not matter (IEEE sums and products are commutative).
        if ((op == OP_ADD || op == OP_MUL) && steps_.size() >= 2 && steps_.back().kind == Kind::Argument &&
            steps_[steps_.size() - 2].kind == Kind::Number) {
            s.number = steps_[steps_.size() - 2].number;
            s.constant = true;
            s.pops = 0;
            // The argument moves down before its old place is overwritten: "2 x *" becomes push x,
            // then multiply by 2.
            steps_[steps_.size() - 2] = steps_.back();
            steps_.back() = s;
            continue;
        }
        steps_.push_back(s);
    }
    return !steps_.empty();
}

// Changes no member, and sets out only when it returns true.
bool QuickCode::value(const std::int32_t* args, std::int32_t nargs, double& out) const {
    std::array<double, kMaxDepth + 1> v;
    std::int32_t sp = 0;  // entries v[1..sp]
    for (const Step& s : steps_) {
        if (s.kind == Kind::Number) {
            v[static_cast<std::size_t>(++sp)] = s.number;
            continue;
        }
        if (s.kind == Kind::Argument) {
            // An argument number outside 1..nargs reads as 0 instead of reaching past the list.
            v[static_cast<std::size_t>(++sp)] = s.arg >= 1 && s.arg <= nargs ? args[s.arg - 1] : 0;
            continue;
        }
        const double top = sp >= 1 ? v[static_cast<std::size_t>(sp)] : 0;
        // x is the right or only operand and l the left. With a folded constant the left operand
        // is the top itself: for 10 - 3, top is 10, x is 3 and r is 7.
        const double x = s.constant ? s.number : top;
        const double l = s.constant ? top : (sp >= 2 ? v[static_cast<std::size_t>(sp - 1)] : 0);
        double r = 0;
        switch (s.kind) {
        case Kind::Number:
        case Kind::Argument: break;  // taken above
        case Kind::Negate: r = -x; break;
        case Kind::Not: r = x == 0 ? 1 : 0; break;
        case Kind::Abs: r = std::fabs(x); break;
        case Kind::Sign: r = x > 0 ? 1 : (x < 0 ? -1 : 0); break;
        case Kind::Floor: {
            double a = x;
            std::int32_t w = 0;
            INTPARTF(&a, &r, &w);
            break;
        }
        case Kind::Int: {
            double a = x;
            r = INTF(&a);
            break;
        }
        case Kind::Sqrt:
            if (x < 0) return false;
            r = std::sqrt(x);
            break;
        case Kind::Sqr: r = x * x; break;
        case Kind::Add: r = l + x; break;
        case Kind::Sub: r = l - x; break;
        case Kind::Mul: r = l * x; break;
        case Kind::Div:
            // Tests the quotient's size by multiplying, before any division. A divisor of
            // magnitude 1 or more cannot enlarge l, so it passes; x == 0 is named separately
            // because 0 / 0 would pass the first test.
            if (std::fabs(x) < 1 && (std::fabs(l) > divLimit_ * std::fabs(x) || x == 0)) return false;
            r = l / x;
            break;
        case Kind::Pow: {
            double a = l, e = x, limit = powLimit_, measure = 0;
            if (POWERF(&a, &e, &limit, &r, &measure) != 0) return false;
            break;
        }
        case Kind::Mod: {
            if (std::fabs(x) < kTiny) return false;
            // MODULOF's own steps, here where the compiler can keep them in registers.
            const double q = l / x;
            double k = std::trunc(q);
            // Rounds the quotient down, not toward zero, so the result follows the divisor's sign:
            // for -7 and 3, q is about -2.33, k goes from -2 to -3 and r is 2.
            if (q < 0 && k != q) k -= 1;
            r = l - k * x;
            break;
        }
        case Kind::Compare: r = comparisonHolds(s.op, l < x ? -1 : (l > x ? 1 : 0)) ? 1 : 0; break;
        // Any nonzero value counts as true. Both operands have already been computed, so an error
        // in either one has ended the run whatever the other holds.
        case Kind::And: r = l != 0 && x != 0 ? 1 : 0; break;
        case Kind::Or: r = l != 0 || x != 0 ? 1 : 0; break;
        case Kind::If: {
            // The condition lies below both branches, with l the value if true and x the value if
            // false. Both were computed, so an error in the branch not chosen also returns false.
            const double c = v[static_cast<std::size_t>(sp - 2)];
            r = c != 0 ? l : x;
            break;
        }
        }
        sp -= s.pops;
        v[static_cast<std::size_t>(sp)] = r;
    }
    out = sp > 0 ? v[1] : 0;
    return true;
}

}  // namespace evalexpr
