/*
 * Classifies one row of compiled instruction code by how its value depends on a chosen target
 * variable. EVALROW loads the row's index values into a frame and lets a RowMachine run the code
 * on a symbolic stack, where an entry carries a kind and, for constants and linear forms, the
 * numbers behind it. Instructions that move the instruction pointer or push operands are tried
 * first, then the operators. Operators compute a number when their operands are known and
 * otherwise combine kinds, so the numeric order of the kinds matters. The kind of the single entry
 * left at the end of the row gives the class.
 */
#include "engine/eval/row_linearity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "numerics/inverse_and_rounding.h"

#include "engine/compiler/instruction_code.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/timers.h"
#include "engine/eval/evaluator_support.h"
#include "numerics/distributions.h"
#include "numerics/language_arithmetic.h"
#include "engine/eval/value_services.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"

namespace {

constexpr std::int32_t kMaxDepth = 512;
constexpr std::int32_t kMaxFrame = 60;
constexpr std::int32_t kMaxLoops = 20;
constexpr std::int32_t kMaxTexts = 64;
// Smallest magnitude treated as nonzero for divisors, logarithm arguments and the final
// coefficient of the target.
constexpr double kTiny = 1e-30;

// One active set loop. A negative step marks a set without parents, whose members are counted
// singly; a positive step is the tuple width, and pos then walks the flat list of tuples in
// strides of that width.
struct Loop {
    std::int32_t set = 0, last = 0, step = 0, pos = 0;
};

// The symbolic machine: each entry is a kind and, for LINEAR, a + b x in the target x.
class RowMachine {
public:
    // The code counts as the current code block only if it starts exactly at that block's first
    // word. The block is then remembered by handle; otherwise the raw pointer is used for the
    // whole run.
    RowMachine(std::int32_t* pool_, KSMTYPE* state_, std::int32_t target_, const std::int32_t* code)
        : pool(pool_), state(state_), target(target_), raw(code) {
        if (state->CODEBLOCK >= 1 && state->CODEBLOCK <= KSM_MAXHANDLES &&
            state->BLKSIZE[state->CODEBLOCK] > 0 &&
            code == blockPtr<std::int32_t>(pool, state, state->CODEBLOCK))
            codeHandle = state->CODEBLOCK;
    }
    // The machine owns the text blocks made by OP_PUSHSTR and gives them back here, whichever way
    // the run ended. Copying is disabled because two machines would release the same handles.
    ~RowMachine() {
        for (std::int32_t i = 1; i <= ntexts; ++i) RLSBLK(state, &texts[i]);
    }
    RowMachine(const RowMachine&) = delete;
    RowMachine& operator=(const RowMachine&) = delete;

    std::int32_t run(std::int32_t start);
    // Copies the zero-based values into the one-based frame, then runs. Nothing here or in run()
    // resets the stack, the loops or the stop flag, so a machine serves one row only.
    std::int32_t runWith(const std::int32_t* values, std::int32_t n, std::int32_t start) {
        nframe = std::min(n, kMaxFrame);
        for (std::int32_t i = 1; i <= nframe; ++i) frame[i] = values[i - 1];
        return run(start);
    }

private:
    std::int32_t* pool;
    KSMTYPE* state;
    std::int32_t target;
    const std::int32_t* raw;
    // Zero means the code is read through the raw pointer.
    std::int32_t codeHandle = 0;

    // Slot 0 is unused, so stack entry i sits at index i. Routines that expect the first entry at
    // element 0 are given data() + 1.
    std::array<double, kMaxDepth + 2> val{}, coef{};
    std::array<std::int32_t, kMaxDepth + 2> kind{}, text{};
    std::int32_t sp = 0;
    // Index values, also counted from 1: first those of the row, then those of each open loop, the
    // innermost last.
    std::array<std::int32_t, kMaxFrame + 1> frame{};
    std::int32_t nframe = 0;
    std::array<Loop, kMaxLoops + 1> loops{};
    std::int32_t nloops = 0;
    // Handles of the blocks to release. Entries in text[] only refer to them, so several stack
    // entries may share one handle.
    std::array<std::int32_t, kMaxTexts + 1> texts{};
    std::int32_t ntexts = 0;
    std::int32_t ip = 0;

    // Ends of the run, set by the rules.
    bool stopped = false;
    // Starts as failed, so a run that is stopped without a more exact class reports failure.
    std::int32_t outcome = ROWCLASS_FAILED;

    // Positions are one-based. With a handle the address is worked out again on each read, so no
    // code address is kept across calls that allocate from the pool.
    const std::int32_t* wordPtr(std::int32_t p) const {
        return (codeHandle ? blockPtr<std::int32_t>(pool, state, codeHandle) : raw) + (p - 1);
    }
    std::int32_t at(std::int32_t p) const { return *wordPtr(p); }
    // Bounds-checked read of element i, counted from 1, in block h. A bad handle or index yields
    // 0, which callers meet as an ordinary value: a dimension of 0, a count of 0 or a status below
    // the known level.
    std::int32_t intWord(std::int32_t h, std::int64_t i) const {
        if (h < 1 || h > KSM_MAXHANDLES || i < 1 || i > state->BLKSIZE[h]) return 0;
        return blockPtr<std::int32_t>(pool, state, h)[i - 1];
    }
    // The number of parents is the distance between two neighbouring start entries: starts 4 and 6
    // give 2. A set without parents gives 0, and so does a set number out of range, which is why
    // callers use max(1, dimension) for the number of stack entries.
    std::int32_t dimension(std::int32_t q) const {
        if (q < 1 || q + 1 > state->SETCAP) return 0;
        return std::max(0, intWord(state->SETPARENTSTART, q + 1) - intWord(state->SETPARENTSTART, q));
    }
    // Only records the end. Control comes back to the caller, which must return at once; run()
    // leaves its loop when it next tests the flag.
    void stop(std::int32_t r) {
        stopped = true;
        outcome = r;
    }
    void internal(std::string_view line) {
        PUTLINE(state, &state->SCREENCHANNEL, line.data(), static_cast<std::int32_t>(line.size()));
        std::int32_t n = 9999;
        ERRMSH(pool, state, &n);
        stop(ROWCLASS_INTERNAL);
    }
    // Clears the value and coefficient unless they are passed, so a change of kind through here
    // leaves no old numbers behind.
    void set(std::int32_t i, std::int32_t k, double v = 0, double c = 0) {
        kind[i] = k;
        val[i] = v;
        coef[i] = c;
    }
    void known(std::int32_t i, double v) { set(i, SK_KNOWN, v); }
    void undefined(std::int32_t i) { set(i, SK_UNDEFINED); }
    // Returns false after stopping the run on a full stack. Callers that go on to write to the new
    // top entry must test the result, since sp has not moved.
    bool push(std::int32_t k, double v = 0, double c = 0) {
        if (sp >= kMaxDepth) {
            stop(ROWCLASS_FAILED);
            return false;
        }
        ++sp;
        set(sp, k, v, c);
        text[sp] = 0;
        return true;
    }
    // Tests the top n entries. The caller must have checked that the stack holds that many.
    bool allKnown(std::int32_t n) const {
        for (std::int32_t i = sp - n + 1; i <= sp; ++i)
            if (kind[i] != SK_KNOWN) return false;
        return true;
    }
    // The larger kind wins, so UNDEFINED, the top of the valid range, overrides the rest. The one
    // exception is LINEAR with UNKNOWN: the form is still linear, but its numbers cannot be given,
    // hence MIXED.
    static std::int32_t merged(std::int32_t a, std::int32_t b) {
        const std::int32_t hi = std::max(a, b), lo = std::min(a, b);
        return hi == SK_LINEAR && lo == SK_UNKNOWN ? SK_MIXED : hi;
    }
    // Changes the kind alone; val and coef of the left entry keep their old contents and should
    // not be relied on afterwards.
    void mergeInto(std::int32_t l, std::int32_t r) { kind[l] = merged(kind[l], kind[r]); }
    static bool linearish(std::int32_t k) { return k == SK_LINEAR || k == SK_MIXED; }
    // Relies on MIXED lying between LINEAR and NONLINEAR in the numbering of the kinds.
    static bool targetDependent(std::int32_t k) { return k >= SK_LINEAR && k <= SK_NONLINEAR; }

    // For one-argument functions of an operand that is not known: a linear argument makes the
    // result nonlinear, while the other kinds pass through unchanged.
    void ruleU() {
        if (linearish(kind[sp])) kind[sp] = SK_NONLINEAR;
    }
    // For two-argument functions with no linear form. With x as the target, rounding x to 2 digits
    // has a LINEAR left operand and becomes NONLINEAR; an UNKNOWN and a KNOWN operand just merge.
    void ruleB() {
        const std::int32_t l = sp - 1, r = sp;
        if (linearish(kind[r]) || kind[l] == SK_LINEAR) kind[l] = SK_NONLINEAR;
        else mergeInto(l, r);
        --sp;
    }
    // For comparisons, logic, maximum and minimum. Dependence on the target is tested before
    // merging, so it gives NONLINEAR even when the other operand is UNDEFINED.
    void ruleK() {
        const std::int32_t l = sp - 1, r = sp;
        if (targetDependent(kind[l]) || targetDependent(kind[r])) kind[l] = SK_NONLINEAR;
        else mergeInto(l, r);
        --sp;
    }
    // Replaces the top n entries by one. CHKSTACK sets the flag to -1 when the combined kind
    // depends on the target, and the low bit of -1 is set, so the result becomes NONLINEAR. An
    // UNDEFINED operand outranks that: the flag stays 0 and UNDEFINED is kept.
    void ruleN(std::int32_t n) {
        std::int32_t maxk = 0, mink = 0, flag = 0, depth = sp, count = n;
        const std::int32_t k = CHKSTACK(&count, kind.data() + 1, &depth, &maxk, &mink, &flag);
        if (k == ROWCLASS_INTERNAL) return internal("CORRUPT SYMBOLIC STACK");
        sp -= n - 1;
        set(sp, (flag & 1) ? SK_NONLINEAR : k);
    }

    // The target is recognised before its status is looked at, so it becomes 0 + 1x even if it
    // already has a value. Other variables count as constants only from status 4 upwards; below
    // that, or out of range, they are UNKNOWN.
    void variable(std::int32_t i, std::int32_t v) {
        text[i] = 0;
        if (v == target) return set(i, SK_LINEAR, 0, 1);
        if (v < 1 || v > state->VARCOUNT || intWord(state->VARSTATUS, v) < 4)
            return set(i, SK_UNKNOWN);
        known(i, blockPtr<double>(pool, state, state->VARVALUES)[v - 1]);
    }

    void add(bool subtract);
    void multiply();
    void divide();
    void power(bool signPower);
    void ifOp();
    void membership(std::int32_t op, std::int32_t q);
    bool unary(std::int32_t op);
    bool binary(std::int32_t op);
    bool several(std::int32_t op);
    bool distribution(std::int32_t op);
    bool control(std::int32_t op);
};

// Subtraction negates the right entry and then adds. If the coefficients cancel exactly, the
// result falls back to a constant: (3 + 2x) - (1 + 2x) has coefficient 0 and becomes KNOWN 2.
// Operands without usable numbers only merge their kinds.
void RowMachine::add(bool subtract) {
    const std::int32_t l = sp - 1, r = sp;
    if (subtract && (kind[r] == SK_KNOWN || kind[r] == SK_LINEAR)) {
        val[r] = -val[r];
        coef[r] = -coef[r];
    }
    --sp;
    const bool lk = kind[l] == SK_KNOWN || kind[l] == SK_LINEAR;
    const bool rk = kind[r] == SK_KNOWN || kind[r] == SK_LINEAR;
    if (kind[l] == SK_KNOWN && kind[r] == SK_KNOWN) return known(l, val[l] + val[r]);
    if (lk && rk) {
        const double c = coef[l] + coef[r];
        return set(l, c == 0 ? SK_KNOWN : SK_LINEAR, val[l] + val[r], c);
    }
    mergeInto(l, r);
}

// Two operands that both depend on the target give NONLINEAR. A linear form times a constant
// scales both parts, so (3 + 2x) * 4 becomes 12 + 8x, and a factor of 0 turns it into the constant
// 0. LINEAR times UNKNOWN merges to MIXED.
void RowMachine::multiply() {
    const std::int32_t l = sp - 1, r = sp;
    --sp;
    if (kind[l] == SK_KNOWN && kind[r] == SK_KNOWN) return known(l, val[l] * val[r]);
    if (targetDependent(kind[l]) && targetDependent(kind[r])) return set(l, SK_NONLINEAR);
    const bool lin = (kind[l] == SK_LINEAR && kind[r] == SK_KNOWN) ||
                     (kind[l] == SK_KNOWN && kind[r] == SK_LINEAR);
    if (lin) {
        // The linear operand may be on either side. The product is written to the left slot, so
        // both parts are computed before set() overwrites it.
        const std::int32_t li = kind[l] == SK_LINEAR ? l : r, ki = li == l ? r : l;
        const double k = val[ki], a = val[li] * k, b = coef[li] * k;
        return set(l, b == 0 ? SK_KNOWN : SK_LINEAR, a, b);
    }
    mergeInto(l, r);
}

// Dividing by a linear or mixed operand is nonlinear. A linear form over a constant divides both
// parts, so (4 + 6x) / 2 becomes 2 + 3x.
void RowMachine::divide() {
    const std::int32_t l = sp - 1, r = sp;
    --sp;
    if (kind[l] == SK_KNOWN && kind[r] == SK_KNOWN) {
        if (std::fabs(val[r]) >= kTiny) return known(l, val[l] / val[r]);
        return undefined(l);
    }
    if (linearish(kind[r])) return set(l, SK_NONLINEAR);
    if (kind[l] == SK_LINEAR && kind[r] == SK_KNOWN) {
        const double d = val[r];
        // Tests for a constant part that would exceed BOUNDLIMIT without doing the division first.
        // The product on the right cannot grow too large because the test applies only when d is
        // below 1 in magnitude.
        if ((std::fabs(d) < 1 && std::fabs(val[l]) > state->BOUNDLIMIT * std::fabs(d)) || d == 0)
            return undefined(l);
        return set(l, SK_LINEAR, val[l] / d, coef[l] / d);
    }
    mergeInto(l, r);
}

// With signPower the power is taken of the magnitude and the sign put back, so a base of -3 and an
// exponent of 2 give -9. When POWERF returns a nonzero code the entry becomes UNDEFINED.
void RowMachine::power(bool signPower) {
    const std::int32_t l = sp - 1, r = sp;
    --sp;
    if (kind[l] == SK_KNOWN && kind[r] == SK_KNOWN) {
        double base = val[l], e = val[r], lim = state->LNBOUNDLIMIT, res = 0, measure = 0;
        const bool negative = signPower && base < 0;
        if (negative) base = -base;
        if (POWERF(&base, &e, &lim, &res, &measure) != 0) return undefined(l);
        return known(l, negative ? -std::fabs(res) : res);
    }
    const std::int32_t lk = kind[l], rk = kind[r];
    if (linearish(lk)) {
        // An exponent known to be exactly 1 leaves the linear entry as it is; any other exponent
        // makes it nonlinear.
        if (rk == SK_KNOWN && val[r] == 1) return;
        return set(l, SK_NONLINEAR);
    }
    // A nonlinear base stays nonlinear, even with an UNDEFINED exponent, which a plain merge would
    // let win.
    if (lk == SK_NONLINEAR) return;
    if ((lk == SK_TEXT || lk == SK_UNKNOWN || lk == SK_KNOWN) && targetDependent(rk))
        return set(l, SK_NONLINEAR);
    mergeInto(l, r);
}

// The entries are condition, true value and false value, from the bottom up. A known condition
// copies the chosen branch with its numbers, so a linear branch stays linear and the other branch
// has no effect. A condition that depends on the target makes the result nonlinear whatever the
// branches are.
void RowMachine::ifOp() {
    const std::int32_t c = sp - 2, a = sp - 1, b = sp;
    // Lowering sp first does no harm, because the two branch slots keep their contents until
    // something is pushed.
    sp = c;
    if (kind[c] == SK_KNOWN) {
        const std::int32_t from = val[c] != 0 ? a : b;
        return set(c, kind[from], val[from], coef[from]);
    }
    if (targetDependent(kind[c])) return set(c, SK_NONLINEAR);
    if (kind[c] == SK_UNDEFINED) return;
    std::int32_t k = std::min(kind[a], kind[b]);
    if (k < SK_LINEAR) k = std::max(k, SK_UNKNOWN);
    kind[c] = k;
}

// Serves both OP_IN and OP_INDEX. Member names are first turned into member numbers; then the
// position is looked up if the subscripts are all known, and otherwise ruleN() settles the kind.
// For a member that is not found OP_INDEX gives 0 rather than UNDEFINED.
void RowMachine::membership(std::int32_t op, std::int32_t q) {
    // Without a set the lookup is done with owner 0, and an entry that is not text is left as it
    // is.
    if (q < 1) {
        if (sp < 1) return stop(ROWCLASS_FAILED);
        if (kind[sp] != SK_TEXT) return;
        std::string name;
        if (text[sp] > 0) name = blockPtr<const char>(pool, state, text[sp]);
        known(sp, findPrimitiveMember(pool, state, 0, name));
        return;
    }
    const std::int32_t dim = dimension(q), n = std::max(1, dim);
    if (sp < n) return stop(ROWCLASS_FAILED);
    const std::int32_t pstart = intWord(state->SETPARENTSTART, q);
    for (std::int32_t i = sp - n + 1; i <= sp; ++i) {
        if (kind[i] != SK_TEXT) continue;
        // Entry i of the n subscripts belongs to parent number i - sp + n - 1, counted from 0, so
        // each name is looked up in the parent set for its own place in the tuple.
        const std::int32_t owner = dim == 0 ? q : intWord(state->SETPARENTS, pstart + (i - sp + n - 1));
        std::string name;
        if (text[i] > 0) name = blockPtr<const char>(pool, state, text[i]);
        known(i, findPrimitiveMember(pool, state, owner, name));
    }
    if (!allKnown(n)) return ruleN(n);
    double member = 0;
    if (dim == 0) {
        const double v = std::round(val[sp]);
        if (v >= 1 && v <= intWord(state->SETCOUNT, q)) member = v;
    } else {
        std::int32_t zero = 0, mode = 0, depth = sp, pos = 0, set = q;
        MEMBERPOS(pool, state, &zero, &set, &mode, val.data() + 1, kind.data() + 1, &depth, &pos);
        // Converts a position in the flat tuple list to a member number. With n = 3, positions 1
        // to 3 give 1 and position 4 gives (4 - 1 + 3) / 3 = 2.
        if (pos > 0) member = (pos - 1 + n) / n;
    }
    sp -= n - 1;
    known(sp, op == OP_INDEX ? member : (member > 0 ? 1 : 0));
}

// Returns false only if the opcode is not a one-argument function. Once the opcode is recognised
// it returns true, even if the run was stopped. Known arguments outside the domain make the entry
// UNDEFINED instead of ending the run.
bool RowMachine::unary(std::int32_t op) {
    switch (op) {
    case OP_ABS: case OP_SIN: case OP_COS: case OP_TAN: case OP_LOG: case OP_LOG10: case OP_EXP:
    case OP_PSN: case OP_PSL: case OP_LGM: case OP_SIGN: case OP_FLOOR: case OP_INT: case OP_RAND:
    case OP_SQRT: case OP_NORMSINV: case OP_NORMSDENS: case OP_ATAN: case OP_ASIN: case OP_ACOS:
    case OP_SINH: case OP_COSH: case OP_TANH: case OP_ASINH: case OP_ACOSH: case OP_ATANH:
        break;
    default:
        if (op < OP_STM2YR || op > OP_STM2DWK) return false;
    }
    if (sp < 1) return stop(ROWCLASS_FAILED), true;
    if (kind[sp] != SK_KNOWN) return ruleU(), true;
    double x = val[sp];
    const std::int32_t i = sp;
    switch (op) {
    case OP_ABS: return known(i, std::fabs(x)), true;
    case OP_SIN: return known(i, std::sin(x)), true;
    case OP_COS: return known(i, std::cos(x)), true;
    case OP_TAN: return known(i, std::tan(x)), true;
    case OP_LOG: return x >= kTiny ? known(i, std::log(x)) : undefined(i), true;
    case OP_LOG10: return x >= kTiny ? known(i, std::log10(x)) : undefined(i), true;
    case OP_EXP:
        // Tested before calling exp, so an exponent at or above the limit cannot produce a huge
        // value. At the opposite limit the result is taken as 0.
        if (x >= state->LNBOUNDLIMIT) return undefined(i), true;
        return known(i, x <= -state->LNBOUNDLIMIT ? 0 : std::exp(x)), true;
    case OP_PSN: {
        double p = 0, w = 0;
        PNORMCDF(&x, &p, &w);
        return known(i, p), true;
    }
    case OP_PSL: {
        double v = x, p = 0, w = 0;
        PNORMCDF(&v, &p, &w);
        // Normal density at x minus x times the upper tail. At x = 0 the second term vanishes and
        // the result is 0.3989422803.
        return known(i, 0.3989422803 * std::exp(-x * x / 2) - x * (1 - p)), true;
    }
    case OP_LGM: {
        double r = 0, err = 0;
        LGAMMA(&x, &r, &err);
        return err >= kTiny ? undefined(i) : known(i, r), true;
    }
    case OP_SIGN: return known(i, x > 0 ? 1 : (x < 0 ? -1 : 0)), true;
    case OP_FLOOR: {
        double y = 0;
        std::int32_t w = 0;
        INTPARTF(&x, &y, &w);
        return known(i, y), true;
    }
    case OP_INT: return known(i, INTF(&x)), true;
    case OP_RAND: {
        double r = 0;
        RANDGEN(&x, &r);
        return known(i, r), true;
    }
    case OP_SQRT: return x >= 0 ? known(i, std::sqrt(x)) : undefined(i), true;
    case OP_NORMSINV: return x >= 0 && x <= 1 ? known(i, NORMSINVF(&x)) : undefined(i), true;
    case OP_NORMSDENS: return known(i, NORMSDENSF(&x)), true;
    case OP_ATAN: return known(i, std::atan(x)), true;
    case OP_ASIN: return std::fabs(x) <= 1 ? known(i, std::asin(x)) : undefined(i), true;
    case OP_ACOS: return std::fabs(x) <= 1 ? known(i, std::acos(x)) : undefined(i), true;
    case OP_SINH: return known(i, std::sinh(x)), true;
    case OP_COSH: return known(i, std::cosh(x)), true;
    case OP_TANH: return known(i, std::tanh(x)), true;
    case OP_ASINH: return known(i, std::asinh(x)), true;
    case OP_ACOSH: return x >= 1 ? known(i, std::acosh(x)) : undefined(i), true;
    case OP_ATANH: return std::fabs(x) < 1 ? known(i, std::atanh(x)) : undefined(i), true;
    default: {
        double sec = 0;
        std::int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, wd = 0;
        // The low bit of the returned status tells success. The opcodes from OP_STM2YR to
        // OP_STM2DWK must stay consecutive and in the order of parts[], because the opcode offset
        // picks the element.
        if ((STM2DMY(state, &x, &y, &mo, &d, &h, &mi, &sec, &wd) & 1) == 0) return undefined(i), true;
        const double parts[] = {double(y), double(mo), double(d), double(h),
                                double(mi), std::trunc(sec), double(wd)};
        return known(i, parts[op - OP_STM2YR]), true;
    }
    }
}

// Has the same return convention as unary(). The two operands become one entry in the left slot.
bool RowMachine::binary(std::int32_t op) {
    switch (op) {
    case OP_FPA: case OP_FPL: case OP_PEL: case OP_PEB: case OP_PPS: case OP_PPL: case OP_WRAP:
    case OP_MOD: case OP_ATAN2: case OP_LOGB: case OP_EXPOINV: case OP_ROUND: case OP_ROUNDUP:
    case OP_ROUNDDOWN: case OP_LMTD: case OP_RLMTD:
        break;
    default:
        return false;
    }
    if (sp < 2) return stop(ROWCLASS_FAILED), true;
    const std::int32_t l = sp - 1, r = sp;
    if (!(kind[l] == SK_KNOWN && kind[r] == SK_KNOWN)) {
        if (op == OP_LOGB) return mergeInto(l, r), --sp, true;
        if (op == OP_EXPOINV) {
            if (kind[l] == SK_LINEAR) kind[l] = SK_NONLINEAR;
            else mergeInto(l, r);
            --sp;
            return true;
        }
        return ruleB(), true;
    }
    double a = val[l], b = val[r], v = 0;
    --sp;
    switch (op) {
    case OP_FPA:
    case OP_FPL:
        if (a < 0 || b < 0) return undefined(l), true;
        if (op == OP_FPL) return known(l, std::pow(1 + a, -b)), true;
        // A rate of 0 would divide by zero, so the limit b is used. For a = 0.1 and b = 2 the
        // formula gives (1 - 1 / 1.21) / 0.1, about 1.7355.
        return known(l, a == 0 ? b : (1 - std::pow(1 + a, -b)) / a), true;
    case OP_PEL:
    case OP_PEB:
    case OP_PPS:
    case OP_PPL: {
        double w = 0, w2 = 0, w3 = 0, loss = 0;
        if (op == OP_PEL) ERLLOSS(&a, &b, &v, &w);
        else if (op == OP_PEB) ERLBUSY(&a, &b, &v, &w);
        else {
            POISCDF(&a, &b, &v, &w, &w2, &loss, &w3);
            if (op == OP_PPL) v = loss;
        }
        // A result clearly below zero is taken as a failure of the routine; the small margin lets
        // rounding noise around 0 through.
        return v > -kTiny ? known(l, v) : undefined(l), true;
    }
    case OP_WRAP:
        if (b < kTiny) return undefined(l), true;
        // Wraps a into the range from 1 up to, but not including, 1 + b. With b = 12, a = 13 gives
        // 1; a = 0 gives fmod(-1, 12) + 1 = 0, which is below 1 and becomes 12.
        v = std::fmod(a - 1, b) + 1;
        return known(l, v < 1 ? v + b : v), true;
    case OP_MOD:
        if (std::fabs(b) < kTiny) return undefined(l), true;
        MODULOF(&a, &b, &v);
        return known(l, v), true;
    case OP_ATAN2:
        // The left operand is the horizontal coordinate, so the arguments go to std::atan2 in
        // swapped order. The angle of the origin is undefined.
        return a == 0 && b == 0 ? undefined(l) : known(l, std::atan2(b, a)), true;
    case OP_LOGB:
        return a > 0 && b > 0 && b != 1 ? known(l, std::log(a) / std::log(b)) : undefined(l), true;
    case OP_EXPOINV: {
        std::int32_t err = 0;
        if (a < 0 || a > 1 || b < 0) return undefined(l), true;
        v = EXPOINVF(&a, &b, &err);
        return err == 0 ? known(l, v) : undefined(l), true;
    }
    case OP_ROUND: return known(l, ROUNDF(&a, &b)), true;
    case OP_ROUNDUP: return known(l, ROUNDUPF(&a, &b)), true;
    case OP_ROUNDDOWN: return known(l, ROUNDDOWNF(&a, &b)), true;
    default: {
        const std::int32_t code = op == OP_LMTD ? LMTDF(&a, &b, &v) : RLMTDF(&a, &b, &v);
        return code == 0 ? known(l, v) : undefined(l), true;
    }
    }
}

// Functions of three or more arguments, and those whose argument count is the word after the
// opcode. The arguments are replaced by one entry at the slot of the first.
bool RowMachine::several(std::int32_t op) {
    std::int32_t n = 0;
    bool counted = false;
    switch (op) {
    case OP_PBN: case OP_PFS: case OP_NORMINV: case OP_UNIFINV: n = 3; break;
    case OP_PHG: case OP_TRIAINV: n = 4; break;
    case OP_YMD2STM: n = 6; break;
    case OP_SMAX: case OP_SMIN: case OP_USER: case OP_MULTINV:
        n = at(ip + 1);
        counted = true;
        break;
    default: return false;
    }
    if (n < 1 || sp < n) return stop(ROWCLASS_FAILED), true;
    const std::int32_t lo = sp - n + 1;
    if (!allKnown(n)) {
        if (op == OP_UNIFINV) {
            if (!targetDependent(kind[lo]) || !(targetDependent(kind[lo + 1]) || targetDependent(kind[lo + 2]))) {
                std::int32_t maxk = 0, mink = 0, flag = 0, depth = sp, count = n;
                const std::int32_t k = CHKSTACK(&count, kind.data() + 1, &depth, &maxk, &mink, &flag);
                if (k == ROWCLASS_INTERNAL) return internal("CORRUPT SYMBOLIC STACK"), true;
                sp = lo;
                set(lo, k);
            } else {
                sp = lo;
                set(lo, SK_NONLINEAR);
            }
        } else {
            ruleN(n);
        }
        return true;
    }
    // Holds enough for the fixed-count functions, which take at most 6. Functions with a count in
    // the code read the stack directly, as they may have more than 8.
    std::array<double, 8> a{};
    for (std::int32_t i = 0; i < std::min(n, 8); ++i) a[i] = val[lo + i];
    double v = 0, w = 0;
    bool ok = true;
    switch (op) {
    // The routines here expect their arguments in a different order from the stack, hence the
    // mixed indices.
    case OP_PBN: BINOCDF(&a[1], &a[0], &a[2], &v, &w); ok = v >= 0; break;
    case OP_PFS: FINSOURCE(&a[1], &a[2], &a[0], &v, &w); ok = v >= 0; break;
    case OP_PHG: HYPGCDF(&a[0], &a[1], &a[2], &a[3], &v, &w); ok = v > -kTiny; break;
    case OP_NORMINV: {
        std::int32_t err = 0;
        ok = a[0] >= 0 && a[0] <= 1 && a[2] >= 0;
        if (ok) v = NORMINVF(&a[0], &a[1], &a[2], &err);
        ok = ok && err == 0;
        break;
    }
    case OP_UNIFINV: {
        std::int32_t err = 0;
        ok = a[0] >= 0 && a[0] <= 1 && a[1] <= a[2];
        if (ok) v = UNIFINVF(&a[0], &a[1], &a[2], &err);
        ok = ok && err == 0;
        break;
    }
    case OP_TRIAINV:
        // The bounds must satisfy a[1] <= a[2] <= a[3], and the probability must lie in 0 to 1.
        ok = a[0] >= 0 && a[0] <= 1 && a[1] <= a[3] && a[1] <= a[2] && a[2] <= a[3];
        if (ok) v = TRIANINVF(&a[0], &a[1], &a[2], &a[3]);
        break;
    case OP_YMD2STM: {
        // Only whole numbers are accepted, seconds included. The magnitude limit keeps the casts
        // to 32-bit integers below in range.
        for (std::int32_t i = 0; i < 6 && ok; ++i) ok = a[i] == std::trunc(a[i]) && std::fabs(a[i]) < 2147483640.0;
        if (!ok) break;
        std::int32_t y = std::int32_t(a[0]), mo = std::int32_t(a[1]), d = std::int32_t(a[2]),
                     h = std::int32_t(a[3]), mi = std::int32_t(a[4]);
        double sec = a[5];
        ok = (YMDHMS2STM(state, &y, &mo, &d, &h, &mi, &sec, &v) & 1) != 0;
        break;
    }
    case OP_SMAX:
    case OP_SMIN:
        v = val[lo];
        for (std::int32_t i = lo + 1; i <= sp; ++i)
            v = op == OP_SMAX ? std::max(v, val[i]) : std::min(v, val[i]);
        break;
    case OP_USER: {
        std::array<double, kMaxDepth + 1> values{};
        for (std::int32_t i = 0; i < n; ++i) values[i] = val[lo + i];
        v = userFunction(state, n, values.data());
        break;
    }
    default: {  // MULTINV
        // The arguments are a probability p, then m probabilities, then m values.
        const std::int32_t m = (n - 1) / 2;
        const double p = val[lo];
        ok = p >= 0 && p <= 1 && m >= 1;
        double sum = 0;
        std::int32_t k = 0;
        // Adds up probabilities until they reach p; k is the number used. With p = 0.6,
        // probabilities 0.5, 0.3, 0.2 and values 10, 20, 30, the sums are 0.5 and 0.8, so k = 2
        // and the result is 20. For p = 0 nothing is added and max(1, k) picks the first value. If
        // the sum never reaches p, the last value is used.
        while (ok && k < m && p > 0 && sum < p) {
            const double pk = val[lo + 1 + k];
            ok = pk >= 0 && pk <= 1;
            sum += pk;
            ++k;
        }
        if (ok) v = val[lo + m + std::max(1, k)];
        break;
    }
    }
    (void)counted;
    sp = lo;
    if (ok) known(lo, v);
    else undefined(lo);
    return true;
}

// Maps an opcode to a distribution code, a function selector fn and an argument count n. The last
// argument is the point to evaluate; the n - 1 before it are the parameters.
bool RowMachine::distribution(std::int32_t op) {
    static constexpr std::array<std::int32_t, 22> codes = {801, 802, 803, 804, 805, 806, 807, 808,
                                                           810, 809, 811, 812, 814, 815, 816, 817,
                                                           701, 705, 708, 707, 704, 706};
    static constexpr std::array<std::int32_t, 22> counts = {3, 3, 2, 2, 3, 3, 3, 3, 3, 3, 3,
                                                            3, 2, 4, 3, 3, 3, 2, 4, 2, 3, 2};
    std::int32_t code = 0, fn = 0, n = 0;
    if (op == OP_PTD || op == OP_PCX) {
        code = op == OP_PTD ? 814 : 803;
        fn = 2;
        n = 2;
    } else if (op == OP_PFD) {
        code = 805;
        fn = 2;
        n = 3;
    } else if (op >= OP_PBETAPDF && op <= OP_PPOISCDF) {
        // The range is three runs of 22 opcodes with the distributions in the same order, so the
        // remainder indexes both tables. Inserting an opcode in one run means changing the other
        // runs, the tables and the divisor together.
        const std::int32_t i = (op - OP_PBETAPDF) % 22;
        fn = op <= OP_PPOISPDF ? 1 : (op <= OP_PPOISINV ? 3 : 2);
        code = codes[static_cast<std::size_t>(i)];
        n = counts[static_cast<std::size_t>(i)];
    } else if (op >= OP_PBTBNPDF && op <= OP_PSMSTCDF) {
        const bool btbn = op <= OP_PBTBNCDF;
        code = btbn ? 819 : 820;
        n = btbn ? 4 : 2;
        const std::int32_t k = op - (btbn ? OP_PBTBNPDF : OP_PSMSTPDF);
        fn = k == 0 ? 1 : (k == 1 ? 3 : 2);
    } else {
        return false;
    }
    if (sp < n) return stop(ROWCLASS_FAILED), true;
    if (!allKnown(n)) {
        if (n == 2) ruleB();
        else ruleN(n);
        return true;
    }
    const std::int32_t lo = sp - n + 1;
    // Parameters the distribution does not take keep 0.5. At most three are filled, since n never
    // exceeds 4.
    std::array<double, 3> params = {0.5, 0.5, 0.5};
    for (std::int32_t i = 0; i < n - 1; ++i) params[static_cast<std::size_t>(i)] = val[lo + i];
    std::int32_t st = 0;
    const double v = distributionValue(state, code, params.data(), fn, val[sp], st);
    sp = lo;
    // Status 1 ends the whole run, while any other nonzero status only makes this entry undefined.
    if (st == 1) return stop(ROWCLASS_FAILED), true;
    if (st != 0) undefined(lo);
    else known(lo, v);
    return true;
}

// Handles the instructions that set ip themselves, and returns false for the rest with ip
// untouched.
bool RowMachine::control(std::int32_t op) {
    // Read before it is known whether the opcode has an operand; cases without one ignore it. Jump
    // operands count from the operand word, so ip = 10 with operand 5 leads to 16.
    const std::int32_t operand = at(ip + 1);
    switch (op) {
    case OP_PUSHN: {
        double x = 0;
        GETINLINEDBL(state, wordPtr(ip + 1), &x);
        // The constant lies in the code itself and fills WORDSPERDBL words, which must be skipped
        // along with the opcode.
        ip += 1 + std::max(0, state->WORDSPERDBL);
        push(SK_KNOWN, x);
        return true;
    }
    case OP_PUSHV:
        ip += 2;
        // Pushes a placeholder first, because variable() fills a slot that already exists.
        if (push(SK_KNOWN)) variable(sp, operand);
        return true;
    // Pushes a variable chosen by subscripts on the stack: the subscripts are replaced by one
    // entry. If one of them is not a known number, or no position is found, the result is
    // UNDEFINED.
    case OP_PUSHS: {
        std::int32_t e = operand, q = at(ip + 2);
        ip += 3;
        const std::int32_t n = std::max(1, dimension(q));
        if (sp < n) return stop(ROWCLASS_FAILED), true;
        if (!allKnown(n)) {
            sp -= n - 1;
            undefined(sp);
            return true;
        }
        std::int32_t mode = 0, depth = sp, v = 0;
        MEMBERPOS(pool, state, &e, &q, &mode, val.data() + 1, kind.data() + 1, &depth, &v);
        sp -= n - 1;
        if (v < 1) undefined(sp);
        else variable(sp, v);
        return true;
    }
    case OP_PUSHX:
        ip += 2;
        push(SK_KNOWN, operand >= 1 && operand <= kMaxFrame ? frame[operand] : 0);
        return true;
    case OP_PUSHZ:
        ip += 2;
        if (sp + operand > kMaxDepth) return stop(ROWCLASS_FAILED), true;
        for (std::int32_t i = 0; i < operand; ++i) push(SK_KNOWN, 0);
        return true;
    case OP_SETUP: {
        ip += 2;
        if (nloops >= kMaxLoops) return stop(ROWCLASS_FAILED), true;
        const std::int32_t q = operand, k = dimension(q), count = intWord(state->SETCOUNT, q);
        // Placed one stride before the first member, because OP_GETNEXT advances before it tests.
        // For width 2 and 3 members, last is 6 and pos starts at -1, then takes 1, 3 and 5; 7 ends
        // the loop.
        Loop loop{q, 0, 0, 0};
        if (k == 0) {
            loop.step = -1;
            loop.last = count;
            loop.pos = 0;
        } else {
            loop.step = k;
            loop.last = k * count;
            loop.pos = 1 - k;
        }
        if (count < 1) loop.last -= 1;
        const std::int32_t entries = std::max(1, k);
        // Checked before the loop is recorded. It also keeps the width within the 64 places of the
        // tuple in OP_GETNEXT.
        if (nframe + entries > kMaxFrame) return stop(ROWCLASS_FAILED), true;
        loops[++nloops] = loop;
        for (std::int32_t i = 0; i < entries; ++i) frame[++nframe] = -2147483640;
        return true;
    }
    case OP_GETNEXT: {
        if (nloops < 1) return stop(ROWCLASS_FAILED), true;
        Loop& loop = loops[nloops];
        loop.pos += std::abs(loop.step);
        if (loop.pos > loop.last) {
            // When the members run out, only the jump is made. The loop and its frame slots stay
            // until OP_POPSET removes them.
            ip = ip + operand + 1;
            return true;
        }
        if (loop.step < 0) {
            frame[nframe] = loop.pos;
        } else {
            // Turns the flat position back into a member number: with width 2, position 5 gives (5
            // - 1) / 2 + 1 = 3. The tuple then fills the last step slots of the frame.
            std::int32_t member = (loop.pos - 1) / loop.step + 1, d = 0, q = loop.set;
            std::array<std::int32_t, 64> tuple{};
            SETTUPLE(pool, state, &q, &member, &d, tuple.data());
            for (std::int32_t i = 0; i < loop.step && i < d; ++i)
                frame[nframe - loop.step + 1 + i] = tuple[static_cast<std::size_t>(i)];
        }
        ip += 2;
        return true;
    }
    case OP_GOTO:
        ip = ip + operand + 1;
        return true;
    case OP_IFGOTO: {
        if (sp < 1) return stop(ROWCLASS_FAILED), true;
        const std::int32_t k = kind[sp];
        const double c = val[sp--];
        // A nonzero condition falls through to the next instruction and zero jumps. If the
        // condition is not known, the path cannot be chosen, so the run ends: nonlinear when it
        // depends on the target, failed otherwise.
        if (k == SK_KNOWN) {
            ip = c != 0 ? ip + 2 : ip + operand + 1;
            return true;
        }
        return stop(targetDependent(k) ? ROWCLASS_NONLINEAR : ROWCLASS_FAILED), true;
    }
    case OP_POPSET:
        ip += 1;
        if (nloops >= 1) {
            // Gives back as many slots as OP_SETUP claimed: one for step -1, otherwise the tuple
            // width.
            nframe = std::max(0, nframe - std::max(1, std::abs(loops[nloops].step)));
            --nloops;
        }
        return true;
    case OP_PUSHINF:
        ip += 1;
        push(SK_KNOWN, state->BOUNDLIMIT);
        return true;
    case OP_PUSHSTR: {
        const std::int32_t n = std::max(0, operand);
        // The characters are copied out of the code before SETBLK is called, so the copy does not
        // depend on the code block's address afterwards.
        const std::string chars(reinterpret_cast<const char*>(wordPtr(ip + 2)),
                                static_cast<std::size_t>(n));
        ip += 2 + textWords(n);
        if (ntexts >= kMaxTexts) return stop(ROWCLASS_FAILED), true;
        std::int32_t type = BT_CHAR, size = n + 1, h = 0, st = 0;
        SETBLK(&type, &size, pool, state, &h, &st);
        // A block smaller than requested counts as failure too, since the text and its closing
        // zero would not fit. It is released here because it is not yet in texts.
        if (st != 0 || size < n + 1) {
            if (h > 0) RLSBLK(state, &h);
            return stop(ROWCLASS_FAILED), true;
        }
        char* dst = blockPtr<char>(pool, state, h);
        std::memcpy(dst, chars.data(), chars.size());
        dst[n] = '\0';
        // Recorded before the push, so the destructor releases the block even if the push fails.
        texts[++ntexts] = h;
        if (push(SK_TEXT, n)) text[sp] = h;
        return true;
    }
    case OP_PI:
        ip += 1;
        push(SK_KNOWN, 3.141592653589793);
        return true;
    case OP_DUPETOS:
        ip += 1;
        if (sp < 1) return stop(ROWCLASS_FAILED), true;
        // Both entries then refer to the same text block; it is listed once in texts and so
        // released once.
        if (push(kind[sp], val[sp], coef[sp])) text[sp] = text[sp - 1];
        return true;
    case OP_SIZE:
        ip += 2;
        // The size of a set is used only once the set is marked ready; otherwise the run fails
        // instead of working with a wrong count.
        if (operand < 1 || operand > state->NUMSETS || intWord(state->SETREADY, operand) < 1)
            return stop(ROWCLASS_FAILED), true;
        push(SK_KNOWN, intWord(state->SETCOUNT, operand));
        return true;
    case OP_CONVEXROW:
    case OP_QCONVEXROW:
    case OP_CONCAVEROW:
        ip += 1;
        return true;
    case OP_STMNOW:
        ip += 1;
        push(SK_KNOWN, TIMENOW(state));
        return true;
    case OP_IN:
    case OP_INDEX:
        ip += 2;
        membership(op, operand);
        return true;
    default:
        return false;
    }
}

// Steps through the code until the end of the row or a stop. Underflow found here returns failure
// directly, while the helper methods end the run through stop() and its recorded outcome.
std::int32_t RowMachine::run(std::int32_t start) {
    ip = start;
    while (!stopped) {
        const std::int32_t w = at(ip);
        if (w == OP_ENDROW) {
            // A complete row leaves exactly one entry; anything else means operands are missing or
            // left over.
            if (sp != 1) return ROWCLASS_FAILED;
            state->ERRINT1 = state->ERRINT3 = ip + 2;
            switch (kind[1]) {
            // A coefficient too small to divide by counts as no dependence, so the row is free
            // rather than solvable. The default case covers constants, unknowns and text in the
            // same way.
            case SK_LINEAR: return std::fabs(coef[1]) >= kTiny ? ROWCLASS_SOLVABLE : ROWCLASS_FREE;
            case SK_MIXED: return ROWCLASS_MIXED;
            case SK_NONLINEAR: return ROWCLASS_NONLINEAR;
            case SK_UNDEFINED: return ROWCLASS_UNDEFINED;
            default: return ROWCLASS_FREE;
            }
        }
        // Negative words do not touch the stack. Two of them carry an operand word that must be
        // skipped as well, or it would be run as an instruction.
        if (w < 0) {
            if (w == OP_LINEMARK) state->LINEMARK = at(ip + 1);
            ip += (w == OP_NOPPAREN || w == OP_LINEMARK) ? 2 : 1;
            continue;
        }
        // A full stack ends the run even if the next instruction would only remove entries. The
        // end of the row has already been dealt with above.
        if (sp >= kMaxDepth) return ROWCLASS_FAILED;
        // These codes are refused before a handler sees them, so an instruction given one of these
        // numbers must also be taken out of this list.
        const bool unhandled = w > 340 || w == 12 || (w >= 14 && w <= 20) || (w >= 23 && w <= 30) ||
                               (w >= 46 && w <= 50) || (w >= 85 && w <= 94) ||
                               (w >= 96 && w <= 106) || (w >= 127 && w <= 160) ||
                               (w >= 163 && w <= 170) || (w >= 243 && w <= 249) ||
                               (w >= 253 && w <= 279) || (w >= 289 && w <= 295) ||
                               (w >= 300 && w <= 329) || w >= 333;
        if (unhandled) {
            internal("INVALID INSTRUCTION CODE");
            break;
        }
        // The pointer is already set in this case, so the rest of the loop body is skipped.
        if (control(w)) continue;
        const std::int32_t here = ip;
        bool done = true;
        switch (w) {
        case OP_ADD:
        case OP_SUB:
            if (sp < 2) return ROWCLASS_FAILED;
            add(w == OP_SUB);
            break;
        case OP_NEGATE:
        case OP_NOT:
            if (sp < 1) return ROWCLASS_FAILED;
            if (kind[sp] == SK_KNOWN || kind[sp] == SK_LINEAR) {
                val[sp] = -val[sp];
                coef[sp] = -coef[sp];
            }
            break;
        case OP_MUL:
            if (sp < 2) return ROWCLASS_FAILED;
            multiply();
            break;
        case OP_SQR:
            if (sp < 1) return ROWCLASS_FAILED;
            // Squares by duplicating the top entry and multiplying: KNOWN 3 gives 9, and a linear
            // entry times itself gives NONLINEAR.
            if (!push(kind[sp], val[sp], coef[sp])) break;
            multiply();
            break;
        case OP_DIV:
            if (sp < 2) return ROWCLASS_FAILED;
            divide();
            break;
        case OP_POW:
        case OP_POWFN:
        case OP_SIGNPOWER:
            if (sp < 2) return ROWCLASS_FAILED;
            power(w == OP_SIGNPOWER);
            break;
        case OP_CMPEQ: case OP_CMPNE: case OP_CMPLE: case OP_CMPGE: case OP_CMPLT: case OP_CMPGT:
        case OP_AND: case OP_OR: case OP_MAX: case OP_MIN: {
            if (sp < 2) return ROWCLASS_FAILED;
            const std::int32_t l = sp - 1, r = sp;
            if (kind[l] == SK_KNOWN && kind[r] == SK_KNOWN) {
                const double a = val[l], b = val[r];
                double v = 0;
                switch (w) {
                case OP_CMPEQ: v = a == b; break;
                case OP_CMPNE: v = a != b; break;
                case OP_CMPLE: v = a <= b; break;
                case OP_CMPGE: v = a >= b; break;
                case OP_CMPLT: v = a < b; break;
                case OP_CMPGT: v = a > b; break;
                case OP_AND: v = a != 0 && b != 0; break;
                case OP_OR: v = a != 0 || b != 0; break;
                case OP_MAX: v = std::max(a, b); break;
                default: v = std::min(a, b); break;
                }
                --sp;
                known(l, v);
            } else {
                ruleK();
            }
            break;
        }
        case OP_IF:
            if (sp < 3) return ROWCLASS_FAILED;
            ifOp();
            break;
        default:
            done = unary(w) || binary(w) || distribution(w);
            if (!done && several(w)) {
                done = true;
                if (w == OP_SMAX || w == OP_SMIN || w == OP_USER || w == OP_MULTINV) ip += 1;
            }
            break;
        }
        if (!done) {
            internal("INVALID INSTRUCTION CODE");
            break;
        }
        if (ip == here) ip += 1;
    }
    return outcome;
}

}  // namespace

extern "C" {

// The caller passes the row in r and the target variable in t, and receives the class in result.
// The machine lives for this call only, so text blocks are released on return.
void EVALROW(std::int32_t* pool, KSMTYPE* state, std::int32_t* r, std::int32_t* t,
             const std::int32_t* code, std::int32_t* result) {
    const auto word = [&](std::int32_t h, std::int64_t i) -> std::int32_t {
        if (h < 1 || h > KSM_MAXHANDLES || i < 1 || i > state->BLKSIZE[h]) return 0;
        return blockPtr<std::int32_t>(pool, state, h)[i - 1];
    };
    RowMachine machine(pool, state, *t, code);
    // The row's index values open the frame; a named row's list holds its sets first.
    const std::int32_t start = word(state->ROWINDEXSTART, *r);
    // The next row's start marks the end of this row's list, so the start table needs an entry
    // after the last row.
    const std::int32_t end = word(state->ROWINDEXSTART, *r + 1);
    std::int32_t from = start, count = end - start;
    // Only the second half of such a list holds values. With start 11 and end 15, count drops from
    // 4 to 2 and reading begins at 13.
    if (word(state->ROWNAMEDROW, *r) > 0) {
        count /= 2;
        from = start + count;
    }
    std::array<std::int32_t, kMaxFrame> frame{};
    // Refused rather than cut short, since a missing index value would be read as 0 by OP_PUSHX.
    if (count > kMaxFrame) {
        *result = ROWCLASS_FAILED;
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) frame[static_cast<std::size_t>(i)] = word(state->ROWINDEXLIST, from + i);
    *result = machine.runWith(frame.data(), std::max(0, count), word(state->ROWCODESTART, *r));
}

// Combines the kinds of the top n entries and also reports the largest and smallest. The array
// starts with stack entry 1, and the inputs are only read through their pointers.
std::int32_t CHKSTACK(std::int32_t* n, const std::int32_t* kinds, std::int32_t* depth,
                      std::int32_t* maxkind, std::int32_t* minkind, std::int32_t* flag) {
    *flag = 0;
    // With no entries the result is kind 0, the extremes are fixed at 0 and 100, and the flag is
    // clear.
    if (*n < 1) {
        *maxkind = 0;
        *minkind = 100;
        return 0;
    }
    std::int32_t hi = -2147483647, lo = 2147483647;
    bool unknown = false;
    for (std::int32_t i = *depth - *n + 1; i <= *depth; ++i) {
        // An index below the bottom of the stack is read as -1 instead of reaching in front of the
        // array.
        const std::int32_t k = i >= 1 ? kinds[i - 1] : -1;
        hi = std::max(hi, k);
        lo = std::min(lo, k);
        unknown = unknown || k == SK_UNKNOWN;
    }
    *maxkind = hi;
    *minkind = lo;
    // The caller shows the internal error: this routine has no state block to show it on.
    if (hi > SK_UNDEFINED || lo < SK_TEXT) return ROWCLASS_INTERNAL;
    // Applies the same exception as merged(), but over n entries: LINEAR as the largest kind with
    // an UNKNOWN among them gives MIXED.
    const std::int32_t k = hi == SK_LINEAR && unknown ? SK_MIXED : hi;
    if (k >= SK_LINEAR && k <= SK_NONLINEAR) *flag = -1;
    return k;
}
}
