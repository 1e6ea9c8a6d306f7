// Pushing, operators, set loops, jumps and the small operations every statement is
// built from.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "engine/calc/executor.h"
#include "engine/calc/function_rules.h"
#include "engine/calc/row_markers.h"
#include "engine/calc/set_services.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/set_tables.h"
#include "engine/eval/evaluator_support.h"
#include "numerics/division.h"
#include "numerics/language_arithmetic.h"
#include "engine/messages/message_format.h"
#include "engine/reports/solution_values.h"

namespace calc {

namespace {

constexpr std::int32_t ENGINE_VERSION = 19;
constexpr std::int32_t STATUPD_CALCJUMP = 1024;
constexpr std::int32_t XERR_SUBSCRIPT = 2;  // an element index outside its set

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Marks variable v, not known, for the open row's variable list (model mode, mark
// arrays held), once per row.
void markVariable(ExecContext& ctx, std::int32_t v) {
    std::int8_t& mark = ctx.markOf(v);
    if (mark != 0) return;
    mark = 1;
    std::int32_t at = ++ctx.marks;
    POKEI4P(ctx.args.markList, &at, &v);
    ++ctx.rowVarCount;
}

// Model mode: a condition or subscript that reads a variable fixed in pass p makes what
// it governs known from pass p on.
// v is known (status 4 or more); model mode.
void noteFixedPass(ExecContext& ctx, std::int32_t v) {
    if (ctx.condDepth < 1) return;
    const std::int32_t pass = settab::word(ctx.pool, ctx.state, ctx.state->VARFIXPASS, v);
    if (pass < 1 || pass >= GROWLIMIT) return;
    // What a member learns here reaches the members after it: a window cannot stand alone.
    if (ctx.window != nullptr) ctx.window->broken = true;
    if (ctx.rowOpen) {
        ctx.NAILRW = std::max(ctx.NAILRW, pass);
        return;
    }
    auto& levelTag = ctx.levelTag[static_cast<std::size_t>(ctx.level)];
    levelTag = std::max(levelTag, pass);
}

// The slot's value and status are read once: every push of a variable comes here.
void pushVariable(ExecContext& ctx, std::int32_t slot) {
    const KSMTYPE& s = *ctx.state;
    const bool inTable = slot >= 1 && slot <= s.VARCOUNT;
    const double v = inTable && s.VARVALUES >= 1 ? blockPtr<double>(ctx.pool, ctx.state, s.VARVALUES)[slot - 1] : 0;
    // Read before the push, whose stores could otherwise be taken to change them.
    const bool rowOpen = ctx.rowOpen, watched = !ctx.calcMode && (rowOpen || ctx.condDepth >= 1);
    const std::int32_t status = watched && inTable && s.VARSTATUS >= 1
                                    ? blockPtr<std::int32_t>(ctx.pool, ctx.state, s.VARSTATUS)[slot - 1]
                                    : 0;
    if (!ctx.push(v, KIND_VARREF, slot) || !watched) return;
    if (status < 4) {
        if (rowOpen && *ctx.args.markArray != 0 && *ctx.args.markList != 0) markVariable(ctx, slot);
        return;
    }
    noteFixedPass(ctx, slot);
}

// The top n entries become one entry (the lowest) that carries their largest tag; false
// when none carries one.
bool passTag(ExecContext& ctx, std::int32_t n) {
    if (!ctx.hasDeferred() || n < 1) return false;
    const std::int32_t t = ctx.maxTag(ctx.sp - n + 1, ctx.sp);
    if (t == 0) return false;
    ctx.sp -= n - 1;
    ctx.kind[ctx.sp] = KIND_ERROR;
    ctx.index[ctx.sp] = -1;
    ctx.tag[ctx.sp] = t;
    return true;
}

bool haveOperands(ExecContext& ctx, std::int32_t n) {
    if (ctx.sp >= n) return true;
    ctx.internalError();  // the code consumes what was never pushed
    return false;
}

// An attribute or variable of a dense set subscripted by whole numbers: its slot by
// arithmetic, as the general path below finds it. False (nothing changed) when the
// element is not of that plain kind.
// The slot of attribute e of the member at entries low..low+D-1, for a shape of D
// positions: the shape's own tests and sums, laid out for a known D (0 when not such an
// element).
template <std::int32_t D>
[[gnu::always_inline]] inline std::int32_t denseSlot(const ExecContext& ctx, std::int32_t low, std::int32_t e,
                                                     const DenseShape& shape) {
    std::int64_t p = 1;
    for (std::int32_t j = 0; j < D; ++j) {
        const auto at = static_cast<std::size_t>(low + j);
        if (ctx.kind[at] != KIND_NUMBER) return 0;
        const double v = ctx.val[at];
        if (!(v >= 1) || v > shape.counts[static_cast<std::size_t>(j)]) return 0;
        const auto t = static_cast<std::int64_t>(v);
        if (static_cast<double>(t) != v) return 0;
        p += (t - 1) * shape.strides[static_cast<std::size_t>(j)];
    }
    return shape.slot(p, e);
}

bool pushDenseElementOf(ExecContext& ctx, std::int32_t e, const DenseShape* shape) {
    if (shape == nullptr || ctx.sp < shape->dim) return false;
    const std::int32_t low = ctx.sp - shape->dim + 1;
    std::int32_t slot = 0;
    switch (shape->dim) {
    case 1: slot = denseSlot<1>(ctx, low, e, *shape); break;
    case 2: slot = denseSlot<2>(ctx, low, e, *shape); break;
    case 3: slot = denseSlot<3>(ctx, low, e, *shape); break;
    default: {
        for (std::int32_t i = low; i <= ctx.sp; ++i)
            if (ctx.kind[i] != KIND_NUMBER) return false;
        const std::int64_t p = shape->member(ctx.val.data() + low);
        slot = p >= 1 ? shape->slot(p, e) : 0;
    }
    }
    if (slot < 1) return false;
    ctx.sp = low - 1;
    pushVariable(ctx, slot);
    return true;
}


// The shapes a plain loop and its body use, copied for the run of the loop: nothing in a
// plain body changes set data, and the context keeps only a few shapes, a look-up of one
// more reusing the slot of another.
class LoopShapes {
public:
    const DenseShape* find(ExecContext& ctx, std::int32_t q) {
        for (std::size_t k = 0; k < count_; ++k)
            if (sets_[k] == q) return dense_[k] ? &*shapes_[k] : nullptr;
        const DenseShape* shape = ctx.denseShape(q);
        if (count_ == shapes_.size()) return shape;  // read at once, before another look-up
        const std::size_t k = count_++;
        sets_[k] = q;
        dense_[k] = shape != nullptr;
        if (shape == nullptr) return nullptr;
        return &shapes_[k].emplace(*shape);
    }

private:
    // Left unfilled until used: the loop is made at every entry of a plain loop.
    std::array<std::optional<DenseShape>, 4> shapes_;
    std::array<std::int32_t, 4> sets_{};
    std::array<bool, 4> dense_{};
    std::size_t count_ = 0;
};

// The slot of attribute e of the member of derived set q at values[0..n-1] when an open
// loop over q stands on that member (its index values are the loop's): the loop knows
// the member, no look-up is needed. 0 otherwise.
std::int32_t openLoopSlot(const ExecContext& ctx, std::int32_t e, std::int32_t q, const double* values,
                          std::int32_t n) {
    if (e < 1) return 0;
    for (std::int32_t k = ctx.nloops; k >= 1; --k) {
        const SetLoop& loop = ctx.loops[static_cast<std::size_t>(k)];
        if (loop.set != q || loop.step != n || loop.cursor < 1) continue;
        for (std::int32_t j = 0; j < n; ++j) {
            const std::int32_t v = ctx.frame[static_cast<std::size_t>(loop.firstPos + j)];
            if (v < 1 || values[j] != static_cast<double>(v)) return 0;
        }
        return memberSlot(ctx.pool, ctx.state, q, (loop.cursor + n - 1) / n, e);
    }
    return 0;
}

// The kinds MEMBERPOS is given for a subscript of numbers.
constexpr auto kNumberKinds = [] {
    std::array<std::int32_t, settab::MAXDIM> k{};
    k.fill(KIND_NUMBER);
    return k;
}();

// The slot of attribute e of derived set q's member at the numbers values[0..n-1]: the open
// loop's member, else the look-up (which tries the set's direct table first); below 1 when
// there is none.
std::int32_t elementSlot(const ExecContext& ctx, std::int32_t e, std::int32_t q, const double* values,
                         std::int32_t n) {
    std::int32_t slot = openLoopSlot(ctx, e, q, values, n);
    if (slot < 1) {
        std::int32_t mode = 0, depth = n;
        MEMBERPOS(ctx.pool, ctx.state, &e, &q, &mode, values, kNumberKinds.data(), &depth, &slot);
    }
    return slot;
}

// An element that is not of a dense set by whole numbers (the instruction loop has tried
// that path already).
[[gnu::noinline]] void pushElementGeneral(ExecContext& ctx) {
    std::int32_t e = ctx.word(ctx.ip + 1), q = ctx.word(ctx.ip + 2);
    ctx.ip += 2;
    const std::int32_t n = ctx.elementDims(q);
    if (n < 1) return;
    if (!haveOperands(ctx, n)) return;
    if (ctx.hasDeferred() && passTag(ctx, n)) return;
    const std::int32_t low = ctx.sp - n + 1;
    bool numbers = true;
    for (std::int32_t i = low; i <= ctx.sp; ++i) {
        if (!ctx.needNumber(i)) return;
        numbers = numbers && ctx.kind[i] == KIND_NUMBER;
    }
    // The subscript's values stay in their entries until the element is pushed, which
    // takes the lowest entry's place: a subscript of numbers only needs no kind worked out.
    const double* values = ctx.val.data() + low;
    if (!numbers) {
        ctx.combineKinds(low, n);
        if (ctx.kind[low] != KIND_NUMBER) {
            // A subscript that depends on decision variables addresses no element yet.
            ctx.sp = low;
            ctx.val[low] = 0;
            return;
        }
    }
    const std::int32_t slot = elementSlot(ctx, e, q, values, n);
    ctx.sp = low - 1;
    if (slot < 1) {
        ERRSTATERECORD& rec = *ctx.args.record;
        rec.INTS[0] = q;
        rec.INTS[1] = e;
        rec.INTS[2] = ctx.ip;
        rec.INTS[3] = 0;
        if (n <= 5) {
            for (std::int32_t i = 0; i < n; ++i) rec.REALS[i] = values[i];
            rec.INTS[3] = 1;
        }
        ctx.push(0);
        if (!ctx.ended) ctx.defer(XERR_SUBSCRIPT, ctx.sp);
        return;
    }
    pushVariable(ctx, slot);
}

void pushElement(ExecContext& ctx) {
    if (const std::int32_t e = ctx.word(ctx.ip + 1); e >= 1 && !ctx.hasDeferred() &&
        pushDenseElementOf(ctx, e, ctx.denseShape(ctx.word(ctx.ip + 2)))) {
        ctx.ip += 2;
        return;
    }
    pushElementGeneral(ctx);
}

// The positions of a computed set's elements (0 when it is not computed), asked for once
// per element of a plain loop's body: nothing there changes set data.
class ElementSets {
public:
    std::int32_t dims(ExecContext& ctx, std::int32_t q) {
        for (std::size_t k = 0; k < count_; ++k)
            if (sets_[k].first == q) return sets_[k].second;
        const std::int32_t n = q >= 1 && q <= ctx.state->NUMSETS && ctx.setReady(q) ? ctx.elementDims(q) : 0;
        if (count_ < sets_.size()) sets_[count_++] = {q, n};
        return n;
    }

private:
    std::array<std::pair<std::int32_t, std::int32_t>, 4> sets_{};
    std::size_t count_ = 0;
};

// An element of a computed set that is not dense, subscripted by numbers, as pushElement
// pushes it; false (nothing changed) for any other case, which pushElement then takes.
bool pushStoredElement(ExecContext& ctx, std::int32_t e, std::int32_t q, ElementSets& sets) {
    if (e < 1 || ctx.hasDeferred()) return false;
    const std::int32_t n = sets.dims(ctx, q);
    if (n < 1 || ctx.sp < n) return false;
    const std::int32_t low = ctx.sp - n + 1;
    for (std::int32_t i = low; i <= ctx.sp; ++i)
        if (ctx.kind[i] != KIND_NUMBER) return false;
    const double* values = ctx.val.data() + low;
    const std::int32_t slot = elementSlot(ctx, e, q, values, n);
    if (slot < 1) return false;
    ctx.sp = low - 1;
    pushVariable(ctx, slot);
    return true;
}

void pushMemberName(ExecContext& ctx) {
    const std::int32_t q = ctx.word(ctx.ip + 1);
    ctx.ip += 1;
    if (!ctx.computeObject(q)) return;
    const std::int32_t n = std::max(1, parentCount(ctx.pool, ctx.state, q));
    if (!haveOperands(ctx, n)) return;
    if (passTag(ctx, n)) return;
    const std::int32_t low = ctx.sp - n + 1;
    std::string name;
    const std::int32_t status =
        memberText(ctx.pool, ctx.state, q, ctx.val.data() + low, ctx.kind.data() + low, n, name);
    ctx.sp = low;
    if (status != 0) {
        ctx.args.record->INTS[0] = q;
        ctx.setNumber(low, 0);
        ctx.defer(XERR_NOMEMBER, low);
        return;
    }
    ctx.setString(low, name);
}

// Index positions of row family r. Without a family table the generated rows tell: their
// index lists hold the family's index sets and then as many index values.
std::int32_t rowIndexCount(ExecContext& ctx, std::int32_t r) {
    KSMTYPE* s = ctx.state;
    if (s->ROWNIDX > 0) return std::max(0, settab::word(ctx.pool, s, s->ROWNIDX, r));
    for (std::int32_t g = 1; g <= s->LASTGENROW; ++g) {
        if (settab::word(ctx.pool, s, s->ROWNAMEDROW, g) != r) continue;
        const std::int32_t start = settab::word(ctx.pool, s, s->ROWINDEXSTART, g);
        const std::int32_t end = settab::word(ctx.pool, s, s->ROWINDEXSTART, std::int64_t{g} + 1);
        return std::max(0, (end - start) / 2);
    }
    return 0;
}

// The generated row of family r whose index values are the top n stack entries; 0 if none.
std::int32_t findRowByValues(ExecContext& ctx, std::int32_t r, std::int32_t n) {
    KSMTYPE* s = ctx.state;
    for (std::int32_t g = 1; g <= s->LASTGENROW; ++g) {
        if (settab::word(ctx.pool, s, s->ROWNAMEDROW, g) != r) continue;
        const std::int32_t start = settab::word(ctx.pool, s, s->ROWINDEXSTART, g);
        const std::int32_t end = settab::word(ctx.pool, s, s->ROWINDEXSTART, std::int64_t{g} + 1);
        if (end - start != 2 * n) continue;
        bool match = true;
        for (std::int32_t i = 0; i < n && match; ++i) {
            const double v = ctx.val[static_cast<std::size_t>(ctx.sp - n + 1 + i)];
            const std::int64_t iv = std::fabs(v) < 2147483647.0 ? static_cast<std::int64_t>(v) : 0;
            match = settab::word(ctx.pool, s, s->ROWINDEXLIST, std::int64_t{start} + n + i) == iv;
        }
        if (match) return g;
    }
    return 0;
}

void pushRowReference(ExecContext& ctx) {
    std::int32_t r = ctx.word(ctx.ip + 1);
    ctx.ip += 1;
    const std::int32_t n = ctx.calcMode
                               ? rowIndexCount(ctx, r)
                               : std::max(0, settab::word(ctx.pool, ctx.state, ctx.state->ROWNIDX, r));
    if (!haveOperands(ctx, n)) return;
    for (std::int32_t i = ctx.sp - n + 1; i <= ctx.sp; ++i)
        if (!ctx.needNumber(i)) return;
    if (passTag(ctx, n)) return;
    // The declarations that name a row in a model section read its index values below the
    // reference.
    if (!ctx.calcMode) {
        ctx.push(0, KIND_ROWREF, r);
        return;
    }
    std::array<std::int32_t, MAXINDEXPOS + 1> sets{};
    const std::int32_t start = settab::word(ctx.pool, ctx.state, ctx.state->ROWSETSTART, r);
    for (std::int32_t i = 0; i < n && i <= MAXINDEXPOS; ++i)
        sets[static_cast<std::size_t>(i)] =
            settab::word(ctx.pool, ctx.state, ctx.state->ROWSETLIST, std::int64_t{start} + i);
    std::int32_t last = ctx.sp, g = 0;
    if (ctx.state->ROWNIDX > 0)
        FINDGENROW(ctx.pool, ctx.state, &r, sets.data(), ctx.val.data() + 1, &last, &g);
    else
        g = findRowByValues(ctx, r, n);
    ctx.sp -= n;
    if (!ctx.push(0)) return;
    if (g < 1) {
        ctx.args.record->INTS[0] = r;
        ctx.defer(XERR_NOROW, ctx.sp);
        return;
    }
    // The reference carries the row's slack so that arithmetic and output see its value.
    std::int32_t noTolerance = 0;
    double slack = 0, dualPrice = 0;
    GETROWVALS(ctx.pool, ctx.state, &g, &slack, &dualPrice, &noTolerance);
    ctx.val[ctx.sp] = slack;
    ctx.kind[ctx.sp] = KIND_ROWREF;
    ctx.index[ctx.sp] = g;
}

// Calc mode: a variable minus a value right before ENDROW EQ is an assignment.
void recogniseAssignment(ExecContext& ctx) {
    ctx.skipLineMarks();
    if (ctx.ip + 2 > *ctx.args.last || ctx.word(ctx.ip + 1) != OP_ENDROW ||
        ctx.word(ctx.ip + 2) != ROW_EQ || ctx.stackAboveArgs() != 2)
        return;
    const std::int32_t l = ctx.sp - 1, r = ctx.sp;
    if (ctx.kind[l] == KIND_SUBMODEL || ctx.kind[r] == KIND_SUBMODEL) {
        ctx.fail(XERR_SUBMODEL);
        return;
    }
    if (ctx.kind[r] == KIND_STRING || ctx.kind[l] != KIND_VARREF) return;
    if (ctx.tag[r] > 0) {
        ctx.raise(r);
        return;
    }
    ctx.assignPending = true;
    ctx.assignSlot = ctx.index[l];
    ctx.assignValue = ctx.val[r];
}

void concatenate(ExecContext& ctx, std::int32_t i) {
    const std::string joined = std::string(ctx.stringAt(i)) + std::string(ctx.stringAt(i + 1));
    const std::int32_t right = ctx.index[i + 1];
    ctx.releaseIfNewest(right);
    ctx.setString(i, joined);
}

// The operators whose value is plain arithmetic or comparison of two numbers; false for
// any other.
inline bool plainOperation(std::int32_t op, double a, double b, double& v) {
    switch (op) {
    case OP_ADD: v = a + b; return true;
    case OP_SUB: v = a + (-b); return true;
    case OP_MUL: v = a * b; return true;
    case OP_CMPEQ: v = a == b ? 1 : 0; return true;
    case OP_CMPNE: v = a != b ? 1 : 0; return true;
    case OP_CMPLE: v = !(a > b) ? 1 : 0; return true;
    case OP_CMPGE: v = a >= b ? 1 : 0; return true;
    case OP_CMPLT: v = !(a >= b) ? 1 : 0; return true;
    case OP_CMPGT: v = a > b ? 1 : 0; return true;
    case OP_AND: v = (a != 0 && b != 0) ? 1 : 0; return true;
    case OP_OR: v = (a != 0 || b != 0) ? 1 : 0; return true;
    case OP_MAX: v = b > a ? b : a; return true;
    case OP_MIN: v = b < a ? b : a; return true;
    default: return false;
    }
}

// The general path of the operators: strings, deferred errors, division and calc-mode
// assignments.
[[gnu::noinline]] void binaryGeneral(ExecContext& ctx, std::int32_t op) {
    if (!haveOperands(ctx, 2)) return;
    if (op == OP_SUB && ctx.calcMode) {
        recogniseAssignment(ctx);
        if (ctx.ended) return;
    }
    const double b = ctx.val[ctx.sp];
    ctx.sp -= 1;
    const std::int32_t i = ctx.sp;
    const double a = ctx.val[i];
    if (ctx.hasDeferred()) {
        ctx.tag[i] = std::max(ctx.tag[i], ctx.tag[i + 1]);
        if (ctx.tag[i] > 0) {
            ctx.kind[i] = KIND_ERROR;
            ctx.index[i] = -1;
            return;
        }
    }
    const bool ls = ctx.isString(i), rs = ctx.isString(i + 1);
    if (op == OP_ADD && ls && rs) {
        concatenate(ctx, i);
        return;
    }
    if (ls || rs) {
        ctx.fail(XERR_STRING);
        return;
    }
    ctx.combineKinds(i, 2);
    double v = 0;
    switch (op) {
    case OP_DIV:
        if (DIVIDEF(&a, &b, &ctx.state->BOUNDLIMIT, &v) != 0) {
            ctx.val[i] = 0;
            ctx.arithmeticError(i);
            return;
        }
        break;
    default:
        if (!plainOperation(op, a, b, v)) {
            ctx.internalError();
            return;
        }
    }
    ctx.val[i] = v;
}

// Two numbers or references, no deferred error: the common case, the general path's
// results.
void binary(ExecContext& ctx, std::int32_t op) {
    const std::int32_t i = ctx.sp - 1;
    if (i < 1 || op == OP_DIV || ctx.hasDeferred() || (op == OP_SUB && ctx.calcMode)) {
        binaryGeneral(ctx, op);
        return;
    }
    const std::int32_t ka = ctx.kind[i], kb = ctx.kind[i + 1];
    if (ka == KIND_STRING || kb == KIND_STRING) {
        binaryGeneral(ctx, op);
        return;
    }
    const double a = ctx.val[i], b = ctx.val[i + 1];
    ctx.sp = i;
    if (ka == KIND_NUMBER && kb == KIND_NUMBER) ctx.index[i] = -1;
    else ctx.combineKinds(i, 2);
    double v = 0;
    if (!plainOperation(op, a, b, v)) {
        ctx.internalError();
        return;
    }
    ctx.val[i] = v;
}

void unary(ExecContext& ctx, std::int32_t op) {
    if (!haveOperands(ctx, 1)) return;
    const std::int32_t i = ctx.sp;
    if (!ctx.needNumber(i)) return;
    if (ctx.tag[i] > 0) return;
    const double v = ctx.val[i];
    ctx.combineKinds(i, 1);
    ctx.val[i] = op == OP_NEGATE ? 0 - v : (v == 0 ? 1 : 0);
}

void conditional(ExecContext& ctx) {
    if (!haveOperands(ctx, 3)) return;
    ctx.sp -= 2;
    const std::int32_t c = ctx.sp;
    if (!ctx.needNumber(c)) return;
    if (ctx.tag[c] > 0) return;
    const std::int32_t from = ctx.val[c] != 0 ? c + 1 : c + 2;
    const std::int32_t keepTag = ctx.tag[c];
    ctx.copyEntry(c, from);
    if (!ctx.hasDeferred()) ctx.tag[c] = keepTag;
}

void conditionalJump(ExecContext& ctx) {
    if (ctx.calcMode) {
        std::int32_t code = STATUPD_CALCJUMP, zero = 0;
        STATUPD(&ctx.state->ENVSLOT, &code, &zero);
    }
    if (!haveOperands(ctx, 1)) return;
    const std::int32_t c = ctx.sp;
    if (ctx.tag[c] > 0) {
        ctx.raise(c);
        return;
    }
    if (!ctx.needNumber(c)) return;
    const double v = ctx.val[c];
    ctx.sp -= 1;
    if (v == 0) {
        ctx.jump(ctx.ip + 1);
        return;
    }
    ctx.ip += 1;
}

[[gnu::always_inline]] inline void pushIndex(ExecContext& ctx) {
    const std::int32_t ip = ctx.ip + 1;
    const std::int32_t k = ctx.word(ip) + (ctx.depth > 0 ? ctx.calls[ctx.depth].indexBase : 0);
    ctx.ip = ip;
    if (k < 1 || k > MAXINDEXPOS) {
        ctx.internalError();
        return;
    }
    ctx.push(ctx.frame[k]);
}

void pushZeros(ExecContext& ctx) {
    const std::int32_t n = ctx.word(ctx.ip + 1);
    ctx.ip += 1;
    if (ctx.sp + n >= STACKSIZE + 1) {
        ctx.overflow();
        return;
    }
    for (std::int32_t k = 0; k < n; ++k) ctx.push(0);
}

// A loop whose positions enclosing loops bind walks the agreeing members only.
void bindLoop(ExecContext& ctx, SetLoop& loop, std::int32_t claim) {
    const std::int32_t indexBase = ctx.depth > 0 ? ctx.calls[static_cast<std::size_t>(ctx.depth)].indexBase : 0;
    boundloop::Binding b;
    boundloop::MemberIndex& index =
        ctx.window != nullptr && ctx.window->members != nullptr ? *ctx.window->members : ctx.boundMembers;
    if (!boundloop::readBinding(ctx.wordAddress(1), *ctx.args.last, ctx.ip + 1, loop.firstPos - indexBase,
                                claim, b)) {
        // A condition of index values and constants alone: the members it admits at the
        // enclosing values, worked out once for them (in a model's statements only: a calc
        // section's jumps are counted).
        if (ctx.calcMode || ctx.depth > 0) return;
        const bool primitive = loop.step == -1;
        boundloop::Filter read;
        const boundloop::Filter* f =
            index.knownFilter(loop.set, ctx.ip + 1, loop.firstPos - indexBase, claim, primitive, true);
        if (f == nullptr) {
            if (!boundloop::readFilter(ctx.state, ctx.wordAddress(1), *ctx.args.last, ctx.ip + 1,
                                       loop.firstPos - indexBase, claim, read))
                return;
            read.primitive = primitive;
            read.calcRules = true;
            f = &read;
        }
        if (!index.admitted(ctx.pool, ctx.state, loop.set, *f, ctx.frame.data() + indexBase, loop.bound,
                            loop.boundWords))
            return;
        loop.boundAt = 0;
        loop.resume = f->resume;
        loop.line = f->line;
        loop.bounded = true;
        return;
    }
    std::array<std::int32_t, boundloop::MAXBOUND> values{};
    for (std::int32_t k = 0; k < b.count; ++k) {
        const std::int32_t at = b.outer[static_cast<std::size_t>(k)] + indexBase;
        if (at < 1 || at >= loop.firstPos) return;
        values[static_cast<std::size_t>(k)] = ctx.frame[static_cast<std::size_t>(at)];
    }
    loop.bound = index.members(ctx.pool, ctx.state, loop.set, b, values.data(), loop.boundWords);
    loop.boundAt = 0;
    loop.resume = b.resume;
    loop.line = b.line;
    loop.bounded = true;
}

void openLoop(ExecContext& ctx) {
    const std::int32_t q = ctx.word(ctx.ip + 1);
    ctx.ip += 1;
    if (!ctx.computeObject(q)) return;
    if (ctx.nloops >= MAXSETLOOPS) {
        // The same limit and message as the nested @FOR levels.
        ctx.args.record->INTS[2] = ctx.ip;
        ctx.fail(XERR_LOOPS);
        return;
    }
    const std::int32_t d = parentCount(ctx.pool, ctx.state, q);
    const std::int32_t size = memberCount(ctx.pool, ctx.state, q);
    const std::int32_t claim = std::max(d, 1);
    if (ctx.nframe + claim > MAXINDEXPOS) {
        ctx.overflow();
        return;
    }
    SetLoop& loop = ctx.loops[static_cast<std::size_t>(++ctx.nloops)];
    loop.set = q;
    // A window walks part of the statement's first loop; the loop must open once only.
    std::int32_t from = 1, to = size;
    if (MemberWindow* w = ctx.window; w != nullptr) {
        if (w->opened) {
            if (w->setupIp == ctx.ip - 1) {
                w->broken = true;
            } else if (!w->last && w->rowOpen && w->marksAtClose >= 0 && ctx.nloops == 1) {
                from = 1;
                to = 0;
            }
        } else {
            w->opened = true;
            w->setupIp = ctx.ip - 1;
            w->rowOpen = ctx.rowOpen;
            w->marksAtOpen = ctx.marks;
            if (ctx.nloops != 1 || w->from < 1 || w->from > w->to || w->to > size) {
                w->broken = true;
            } else {
                from = w->from;
                to = w->to;
            }
        }
    }
    if (d >= 1) {
        loop.step = d;
        loop.limit = d * to;
        loop.cursor = (from - 2) * d + 1;
    } else {
        loop.step = -1;
        loop.limit = to;
        loop.cursor = from - 1;
    }
    if (size == 0) loop.limit -= 1;
    loop.firstPos = ctx.nframe + 1;
    loop.bounded = false;
    loop.boundWords = nullptr;
    if (ctx.window == nullptr || ctx.nloops != 1) bindLoop(ctx, loop, claim);
    for (std::int32_t k = 0; k < claim; ++k) ctx.frame[static_cast<std::size_t>(++ctx.nframe)] = NOMEMBER;
}

// The loop's next member into its cursor; false when there is none left. A bound loop
// takes its next agreeing member and notes the line mark its condition block skips.
bool advance(ExecContext& ctx, SetLoop& loop) {
    if (!loop.bounded) {
        loop.cursor += std::abs(loop.step);
        return loop.cursor <= loop.limit;
    }
    if (loop.boundAt >= loop.bound.size()) return false;
    const std::int32_t m = loop.bound[loop.boundAt++];
    loop.cursor = loop.step == -1 ? m : (m - 1) * loop.step + 1;
    if (loop.line != 0) *ctx.args.sourceLine = loop.line;
    return true;
}

// A bound loop's member taken by advance() into the frame from the list's index values;
// false when the list has none.
bool listedTuple(ExecContext& ctx, const SetLoop& loop) {
    if (!loop.bounded || loop.boundWords == nullptr || loop.step < 1) return false;
    const std::int32_t* w = loop.boundWords + (loop.boundAt - 1) * static_cast<std::size_t>(loop.step);
    std::copy_n(w, loop.step, ctx.frame.data() + loop.firstPos);
    return true;
}

// The index values of the member advance() took into the loop's frame positions.
void takeTuple(ExecContext& ctx, const SetLoop& loop) {
    if (loop.step == -1) {
        ctx.frame[static_cast<std::size_t>(loop.firstPos)] = loop.cursor;
        return;
    }
    const std::int32_t d = loop.step;
    if (listedTuple(ctx, loop)) return;
    if (const DenseShape* shape = ctx.denseShape(loop.set); shape != nullptr && shape->dim == d) {
        shape->tuple((loop.cursor + d - 1) / d, [&ctx, &loop](std::int32_t j, std::int32_t v) {
            ctx.frame[static_cast<std::size_t>(loop.firstPos + j)] = v;
        });
        return;
    }
    if (settab::get(ctx.pool, ctx.state, &KSMTYPE::SETKIND, loop.set) < 0) {  // every combination
        std::int32_t q = loop.set, member = (loop.cursor + d - 1) / d, dim = 0;
        std::array<std::int32_t, settab::MAXDIM + 16> tuple{};
        SETTUPLE(ctx.pool, ctx.state, &q, &member, &dim, tuple.data());
        for (std::int32_t j = 0; j < d; ++j)
            ctx.frame[static_cast<std::size_t>(loop.firstPos + j)] = tuple[static_cast<std::size_t>(j)];
        return;
    }
    // A stored set's tuples lie one after another: the member's words are read at once.
    if (const std::int32_t h = settab::get(ctx.pool, ctx.state, &KSMTYPE::SETTUPLEBLK, loop.set);
        settab::holds(ctx.state, h) && loop.cursor >= 1 && std::int64_t{loop.cursor} + d - 1 <= ctx.state->BLKSIZE[h]) {
        std::copy_n(blockPtr<std::int32_t>(ctx.pool, ctx.state, h) + (loop.cursor - 1), d,
                    ctx.frame.data() + loop.firstPos);
        return;
    }
    for (std::int32_t j = 0; j < d; ++j)
        ctx.frame[static_cast<std::size_t>(loop.firstPos + j)] =
            tupleWord(ctx.pool, ctx.state, loop.set, std::int64_t{loop.cursor} + j);
}

// What runPlainLoop may do of the body of the loop whose GETNEXT is at g: kWholeBody when
// the body (up to its GOTO back to g) holds only the operations it does itself; in calc
// mode, a body that opens with a condition of such operations and comparisons, whose
// IFGOTO goes back to g, gives the position after that IFGOTO, where the general path
// takes a member that passes; kNotPlain otherwise.
constexpr std::int32_t kNotPlain = 0;
constexpr std::int32_t kWholeBody = -1;

bool comparison(std::int32_t op) { return op >= OP_CMPEQ && op <= OP_CMPGT; }

// The plain loop's arithmetic, as binary() does it.
double arithmetic(std::int32_t op, double a, double b) {
    switch (op) {
    case OP_ADD: return a + b;
    case OP_SUB: return a + (-b);
    case OP_MUL: return a * b;
    case OP_CMPEQ: return a == b ? 1 : 0;
    case OP_CMPNE: return a != b ? 1 : 0;
    case OP_CMPLE: return !(a > b) ? 1 : 0;
    case OP_CMPGE: return a >= b ? 1 : 0;
    case OP_CMPLT: return !(a >= b) ? 1 : 0;
    default: return a > b ? 1 : 0;  // CMPGT
    }
}

std::int32_t plainLoopBody(const ExecContext& ctx, std::int32_t g, std::int32_t start) {
    constexpr std::int32_t MAXBODY = 96;
    const std::int32_t last = *ctx.args.last;
    if (g + 1 > last) return kNotPlain;
    const std::int32_t exit = g + 1 + ctx.word(g + 1);
    std::int32_t p = start;
    bool inCondition = false;
    while (p <= last && p <= start + MAXBODY) {
        const std::int32_t op = ctx.word(p);
        if (ctx.calcMode && op == OP_BEGCND && !inCondition) {
            inCondition = true;
            p += 1;
            continue;
        }
        if (inCondition && comparison(op)) {
            p += 1;
            continue;
        }
        if (inCondition && op == OP_ENDCND) {
            if (p + 2 > last || ctx.word(p + 1) != OP_IFGOTO || p + 2 + ctx.word(p + 2) != g)
                return kNotPlain;
            return p + 3;
        }
        switch (op) {
        case OP_LINEMARK:
        case OP_PUSHX: p += 2; continue;
        case OP_PUSHS: p += 3; continue;
        case OP_PUSHN: p += 1 + std::max(ctx.state->WORDSPERDBL, 0); continue;
        case OP_BEGSUBSCR:
        case OP_ADD:
        case OP_SUB:
        case OP_MUL: p += 1; continue;
        case OP_DIV:
        case OP_MOD:
            if (codeLayout(op) != CodeLayout::Plain) return kNotPlain;
            p += 1;
            continue;
        case OP_ENDSUBSCR:
            // The row-name look-ahead of a condition's end is left to the general path.
            if (p + 1 <= last && ctx.word(p + 1) == OP_IFGOTO) return kNotPlain;
            p += 1;
            continue;
        case OP_GOTO:
            return !inCondition && p + 1 <= last && p + 1 + ctx.word(p + 1) == g && exit > p + 1
                       ? kWholeBody
                       : kNotPlain;
        default: return kNotPlain;
        }
    }
    return kNotPlain;
}

// Model mode, at the start of a stretch of a plain loop's body that works a coefficient
// out of constants, index values and known elements: its program, when it folds at this
// frame, pushes the numbers the operations one by one would; p then stands after it.
bool runCoefficient(ExecContext& ctx, std::int32_t& p) {
    bool compile = false;
    const coefprog::Program* prog = ctx.coefficients.lookup(p, compile);
    if (compile) {
        class Adapter final : public coefprog::Model {
        public:
            explicit Adapter(ExecContext& c) : c_(c) {}
            const DenseShape* shape(std::int32_t q) override { return c_.denseShape(q); }
            bool known(std::int32_t slot) const override { return c_.variableStatus(slot) >= 4; }
            bool number(const std::int32_t* words, double& x) const override {
                icode::getInlineDouble(c_.state, words, &x);
                return true;
            }

        private:
            ExecContext& c_;
        } model(ctx);
        prog = ctx.coefficients.compile(ctx.wordAddress(1), *ctx.args.last, ctx.state->WORDSPERDBL,
                                        ctx.frame.data(), MAXINDEXPOS, model);
        // Short stretches cost the loop below no more than a program does; an element's
        // value, or several values, would be pushed here as numbers where the loop pushes
        // references.
        if (prog != nullptr && (prog->steps() < 6 || prog->results() != 1 || !prog->endsInOperation() ||
                                !prog->indexesWithin(MAXINDEXPOS))) {
            ctx.coefficients.drop();
            prog = nullptr;
        }
    }
    if (prog == nullptr || ctx.sp + prog->depth() + 2 >= STACKSIZE) return false;
    const KSMTYPE& s = *ctx.state;
    coefprog::Values values;
    if (s.VARSTATUS >= 1 && s.VARSTATUS <= KSM_MAXHANDLES && s.VARVALUES >= 1 && s.VARVALUES <= KSM_MAXHANDLES) {
        values.status = blockPtr<std::int32_t>(ctx.pool, ctx.state, s.VARSTATUS);
        values.value = blockPtr<double>(ctx.pool, ctx.state, s.VARVALUES);
        values.count = static_cast<std::int32_t>(
            std::min<std::int64_t>(s.VARCOUNT, std::min(s.BLKSIZE[s.VARSTATUS], s.BLKSIZE[s.VARVALUES])));
    }
    std::array<double, coefprog::Program::MAXDEPTH> out{};
    if (!prog->run(ctx.frame.data(), MAXINDEXPOS, values, out.data())) {
        ctx.coefficients.declined();
        return false;
    }
    ctx.coefficients.ran();
    for (std::int32_t i = 0; i < prog->results(); ++i) ctx.push(out[static_cast<std::size_t>(i)]);
    if (prog->line() != 0) *ctx.args.sourceLine = prog->line();
    p = prog->end();
    return true;
}

// The members left in the innermost loop, run here operation by operation with the
// general path's results (values, kinds, marks, line marks, jump polling) while each
// operation stays of the plain kind; at the first that does not, ip stands on it and the
// general path goes on. False when the loop is not of that kind at all. A calc
// assignment never reaches here: its ENDROW is not of the plain kind.
bool runPlainLoop(ExecContext& ctx) {
    if (ctx.hasDeferred() || ctx.nloops < 1) return false;
    const std::int32_t g = ctx.ip;
    SetLoop& loop = ctx.loops[static_cast<std::size_t>(ctx.nloops)];
    const std::int32_t bodyStart = loop.bounded ? loop.resume : g + 2;
    const std::int32_t plain = ctx.plainLoopKnown(g, [&] { return plainLoopBody(ctx, g, bodyStart); });
    if (plain == kNotPlain) return false;
    // Made only for a loop of the plain kind: most members of the others pass here.
    LoopShapes shapes;
    ElementSets elements;
    // A loop over a set that is not dense takes its members as the general path does.
    const DenseShape* shape = loop.step == -1 ? nullptr : shapes.find(ctx, loop.set);
    if (shape != nullptr && shape->dim != loop.step) shape = nullptr;
    const std::int32_t step = std::abs(loop.step);
    const std::int32_t indexBase = ctx.depth > 0 ? ctx.calls[static_cast<std::size_t>(ctx.depth)].indexBase : 0;
    auto bail = [&ctx](std::int32_t p) {
        ctx.ip = p;
        ctx.jumped = true;
        return true;
    };
    // Coefficient programs read the outermost frame, outside conditions and subscripts (where
    // a fixed variable read matters). A body with none gives up on them at its fourth member:
    // a program is compiled at the second.
    bool coefficients = !ctx.calcMode && ctx.depth == 0;
    std::int32_t members = 0, folded = 0;
    for (;;) {
        if (coefficients && ++members > 3 && folded == 0) coefficients = false;
        // GETNEXT
        if (!advance(ctx, loop)) {
            ctx.jump(g + 1);
            return true;
        }
        if (loop.step == -1) {
            ctx.frame[static_cast<std::size_t>(loop.firstPos)] = loop.cursor;
        } else if (shape == nullptr) {
            takeTuple(ctx, loop);
        } else if (!listedTuple(ctx, loop)) {
            shape->tuple((loop.cursor + step - 1) / step, [&ctx, &loop](std::int32_t j, std::int32_t v) {
                ctx.frame[static_cast<std::size_t>(loop.firstPos + j)] = v;
            });
        }
        std::int32_t p = bodyStart;
        for (;;) {
            if (ctx.sp + 2 >= STACKSIZE) return bail(p);
            const std::int32_t op = ctx.word(p);
            if (op == OP_GOTO) {
                ctx.ip = p;
                if (!ctx.jump(p + 1)) return true;
                ctx.jumped = false;
                break;
            }
            switch (op) {
            case OP_LINEMARK:
                *ctx.args.sourceLine = ctx.word(p + 1);
                p += 2;
                continue;
            case OP_BEGSUBSCR:
                if (coefficients && ctx.condDepth == 0 && runCoefficient(ctx, p)) {
                    ++folded;
                    continue;
                }
                [[fallthrough]];
            case OP_BEGCND:
                ctx.condDepth += 1;
                p += 1;
                continue;
            case OP_ENDCND:  // calc mode only: nothing to check
                ctx.condDepth -= 1;
                p += 1;
                continue;
            case OP_IFGOTO: {
                // A condition on a variable's value is a number in calc mode, as in the
                // general path; only a text there is left to it (which reports it).
                const std::int32_t c = ctx.sp;
                if (c < 1 || ctx.kind[c] == KIND_STRING || ctx.tag[c] > 0) return bail(p);
                std::int32_t code = STATUPD_CALCJUMP, zero = 0;
                STATUPD(&ctx.state->ENVSLOT, &code, &zero);
                const double v = ctx.val[c];
                ctx.sp -= 1;
                if (v != 0) return bail(plain);
                ctx.ip = p;
                if (!ctx.jump(p + 1)) return true;
                ctx.jumped = false;
                break;
            }
            case OP_ENDSUBSCR:
                if (ctx.sp < 1 || ctx.kind[ctx.sp] != KIND_NUMBER) return bail(p);
                ctx.condDepth -= 1;
                ctx.index[ctx.sp] = -1;
                p += 1;
                continue;
            case OP_PUSHX: {
                if (coefficients && ctx.condDepth == 0 && runCoefficient(ctx, p)) {
                    ++folded;
                    continue;
                }
                const std::int32_t k = ctx.word(p + 1) + indexBase;
                if (k < 1 || k > MAXINDEXPOS) return bail(p);
                ctx.push(ctx.frame[static_cast<std::size_t>(k)]);
                p += 2;
                continue;
            }
            case OP_PUSHN:
                if (coefficients && ctx.condDepth == 0 && runCoefficient(ctx, p)) {
                    ++folded;
                    continue;
                }
                ctx.ip = p;
                ctx.push(ctx.inlineDouble(p + 1));
                p += 1 + std::max(ctx.state->WORDSPERDBL, 0);
                continue;
            case OP_PUSHS: {
                ctx.ip = p + 2;
                const std::int32_t e = ctx.word(p + 1), q = ctx.word(p + 2);
                if (e < 1 || ctx.hasDeferred()) return bail(p);
                if (const DenseShape* of = shapes.find(ctx, q); of != nullptr) {
                    if (!pushDenseElementOf(ctx, e, of)) return bail(p);
                } else if (!pushStoredElement(ctx, e, q, elements)) {
                    return bail(p);
                }
                p += 3;
                continue;
            }
            case OP_DIV: {
                // A failing division is left to the general path, which reports it.
                if (ctx.sp < 2 || ctx.hasDeferred() || ctx.isString(ctx.sp) || ctx.isString(ctx.sp - 1))
                    return bail(p);
                const double a = ctx.val[ctx.sp - 1], b = ctx.val[ctx.sp];
                double v = 0;
                if (DIVIDEF(&a, &b, &ctx.state->BOUNDLIMIT, &v) != 0) return bail(p);
                ctx.sp -= 1;
                ctx.combineKinds(ctx.sp, 2);
                ctx.val[ctx.sp] = v;
                p += 1;
                continue;
            }
            case OP_MOD: {
                // Of numbers only, with a divisor the general path takes.
                if (ctx.sp < 2 || ctx.hasDeferred() || ctx.kind[ctx.sp] != KIND_NUMBER ||
                    ctx.kind[ctx.sp - 1] != KIND_NUMBER || !(std::fabs(ctx.val[ctx.sp]) >= EPS30))
                    return bail(p);
                double x = ctx.val[ctx.sp - 1], y = ctx.val[ctx.sp], r = 0;
                MODULOF(&x, &y, &r);
                ctx.sp -= 1;
                ctx.combineKinds(ctx.sp, 2);
                ctx.val[ctx.sp] = r;
                ctx.tag[ctx.sp] = 0;
                p += 1;
                continue;
            }
            default: {  // ADD, SUB, MUL and the comparisons
                if (ctx.sp < 2 || ctx.hasDeferred() || ctx.isString(ctx.sp) || ctx.isString(ctx.sp - 1))
                    return bail(p);
                const double b = ctx.val[ctx.sp];
                ctx.sp -= 1;
                const std::int32_t i = ctx.sp;
                const double a = ctx.val[i];
                ctx.combineKinds(i, 2);
                ctx.val[i] = arithmetic(op, a, b);
                p += 1;
                continue;
            }
            }
            if (op == OP_IFGOTO) break;
        }
    }
}

void nextMember(ExecContext& ctx) {
    if (ctx.nloops < 1) {
        ctx.internalError();
        return;
    }
    if (runPlainLoop(ctx)) return;
    SetLoop& loop = ctx.loops[static_cast<std::size_t>(ctx.nloops)];
    if (!advance(ctx, loop)) {
        ctx.jump(ctx.ip + 1);
        return;
    }
    if (loop.bounded) {
        // The condition block holds for every member taken.
        ctx.ip = loop.resume;
        ctx.jumped = true;
    } else {
        ctx.ip += 1;
    }
    takeTuple(ctx, loop);
}

void closeLoop(ExecContext& ctx) {
    if (ctx.nloops < 1) {
        ctx.internalError();
        return;
    }
    const SetLoop& loop = ctx.loops[static_cast<std::size_t>(ctx.nloops)];
    ctx.nframe = std::max(0, ctx.nframe - std::abs(loop.step));
    if (MemberWindow* w = ctx.window; w != nullptr && w->opened && ctx.nloops == 1 && w->marksAtClose < 0)
        w->marksAtClose = ctx.marks;
    --ctx.nloops;
}

// @IN and @INDEX; their one operand is the set, as every reader of the code takes it.
void membership(ExecContext& ctx, std::int32_t op) {
    const std::int32_t q = ctx.word(ctx.ip + 1);
    ctx.ip += 1;
    if (q < 1) {
        if (!haveOperands(ctx, 1)) return;
        const std::int32_t i = ctx.sp;
        if (ctx.isString(i)) {
            const std::string name = upper(ctx.stringAt(i).substr(0, 64));
            ctx.releaseIfNewest(ctx.index[i]);
            ctx.setNumber(i, memberByName(ctx.pool, ctx.state, 0, name));
        }
        if (op == OP_IN) ctx.setNumber(i, ctx.val[i] >= 1 ? 1 : 0);
        return;
    }
    if (!ctx.computeObject(q)) return;
    const std::int32_t d = parentCount(ctx.pool, ctx.state, q);
    const std::int32_t n = std::max(d, 1);
    if (!haveOperands(ctx, n)) return;
    const std::int32_t low = ctx.sp - n + 1;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t i = low + k - 1;
        if (!ctx.isString(i)) continue;
        const std::string name = upper(ctx.stringAt(i).substr(0, 64));
        ctx.releaseIfNewest(ctx.index[i]);
        ctx.setNumber(i, memberByName(ctx.pool, ctx.state, d == 0 ? q : parentSet(ctx.pool, ctx.state, q, k), name));
    }
    std::array<double, settab::MAXDIM> values{};
    for (std::int32_t k = 0; k < n && k < settab::MAXDIM; ++k) values[static_cast<std::size_t>(k)] = ctx.val[low + k];
    ctx.combineKinds(low, n);
    ctx.sp = low;
    if (ctx.kind[low] != KIND_NUMBER) {
        ctx.val[low] = 0;
        return;
    }
    std::int32_t member = 0;
    if (d == 0) {
        const double p = std::round(values[0]);
        if (p >= 1 && p <= memberCount(ctx.pool, ctx.state, q)) member = static_cast<std::int32_t>(p);
    } else {
        std::int32_t zero = 0, mode = 0, depth = n, pos = 0, set = q;
        std::array<std::int32_t, settab::MAXDIM> kinds{};
        kinds.fill(KIND_NUMBER);
        MEMBERPOS(ctx.pool, ctx.state, &zero, &set, &mode, values.data(), kinds.data(), &depth, &pos);
        if (pos >= 1) member = (pos + d - 1) / d;
    }
    ctx.val[low] = op == OP_INDEX ? member : (member >= 1 ? 1 : 0);
}

void pushSize(ExecContext& ctx) {
    const std::int32_t q = ctx.word(ctx.ip + 1);
    ctx.ip += 1;
    if (!ctx.computeObject(q)) return;
    ctx.push(memberCount(ctx.pool, ctx.state, q));
}

void pushText(ExecContext& ctx) {
    const std::int32_t n = std::max(ctx.word(ctx.ip + 1), 0);
    const std::string text(ctx.inlineText(ctx.ip + 1));
    ctx.ip += 1 + textWords(n);
    ctx.pushString(text);
}

void duplicateTop(ExecContext& ctx) {
    if (!haveOperands(ctx, 1)) return;
    const std::int32_t i = ctx.sp;
    if (ctx.push(0)) ctx.copyEntry(ctx.sp, i);
}

[[gnu::always_inline]] inline void pushNumber(ExecContext& ctx) {
    double v = 0;
    const std::int32_t ip = ctx.ip;
    icode::getInlineDouble(ctx.state, ctx.wordAddress(ip + 1), &v);
    ctx.ip = ip + std::max(ctx.state->WORDSPERDBL, 0);
    ctx.push(v);
}

// The core operations; false for any other opcode.
[[gnu::always_inline]] inline bool coreOp(ExecContext& ctx, std::int32_t op) {
    switch (op) {
    case OP_PUSHN: pushNumber(ctx); return true;
    case OP_PUSHV:
        ctx.ip += 1;
        pushVariable(ctx, ctx.word(ctx.ip));
        return true;
    case OP_PUSHS: pushElement(ctx); return true;
    case OP_PUSHX: pushIndex(ctx); return true;
    case OP_PUSHZ: pushZeros(ctx); return true;
    case OP_SETUP: openLoop(ctx); return true;
    case OP_GETNEXT: nextMember(ctx); return true;
    case OP_GOTO: ctx.jump(ctx.ip + 1); return true;
    case OP_IFGOTO: conditionalJump(ctx); return true;
    case OP_POPSET: closeLoop(ctx); return true;
    case OP_PUSHINF: ctx.push(ctx.state->BOUNDLIMIT); return true;
    case OP_PUSHSTR: pushText(ctx); return true;
    case OP_PUSHSETN: pushMemberName(ctx); return true;
    case OP_PUSHSR: pushRowReference(ctx); return true;
    case OP_NEGATE:
    case OP_NOT: unary(ctx, op); return true;
    case OP_IN:
    case OP_INDEX: membership(ctx, op); return true;
    case OP_IF: conditional(ctx); return true;
    case OP_PSHATREF:
        ctx.ip += 1;
        ctx.push(0, KIND_ATTRREF, ctx.word(ctx.ip));
        return true;
    case OP_PSHSTREF:
        ctx.ip += 1;
        ctx.push(0, KIND_SETREF, ctx.word(ctx.ip));
        return true;
    case OP_ROWVEC:
        ctx.ip += 1;
        ctx.push(0, KIND_ROWFAMILY, ctx.word(ctx.ip));
        return true;
    case OP_SIZE: pushSize(ctx); return true;
    case OP_DUPETOS: duplicateTop(ctx); return true;
    case OP_LINEMARK:
        ctx.ip += 1;
        *ctx.args.sourceLine = ctx.word(ctx.ip);
        return true;
    case OP_NOPPAREN: ctx.ip += 1; return true;
    case OP_VERSION: ctx.push(ENGINE_VERSION); return true;
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_CMPEQ:
    case OP_CMPNE:
    case OP_CMPLE:
    case OP_CMPGE:
    case OP_CMPLT:
    case OP_CMPGT:
    case OP_AND:
    case OP_OR:
    case OP_MAX:
    case OP_MIN: binary(ctx, op); return true;
    default: return false;
    }
}

// How the loop runs each opcode: the frequent operations and row markers in the loop
// itself, the other core operations through coreOp, everything else through runOtherOp.
enum class Route : std::uint8_t {
    Other, Core, PushN, PushV, PushS, PushX, Add, Sub, Mul, Binary, Div, Mod, Jump, JumpIf, Next,
    Line, Open, Close, BeginRow, NameRow, EndRow, BeginLoop, EndLoop
};

constexpr auto kRoutes = [] {
    std::array<Route, NUMOPCODES> t{};
    auto set = [&t](std::int32_t op, Route r) { t[static_cast<std::size_t>(op - OPCODE_MIN)] = r; };
    for (std::int32_t op : {OP_PUSHZ, OP_SETUP, OP_POPSET, OP_PUSHINF, OP_PUSHSTR, OP_PUSHSETN, OP_PUSHSR,
                            OP_NEGATE, OP_NOT, OP_IN, OP_INDEX, OP_IF, OP_PSHATREF, OP_PSHSTREF, OP_ROWVEC,
                            OP_SIZE, OP_DUPETOS, OP_NOPPAREN, OP_VERSION})
        set(op, Route::Core);
    set(OP_PUSHN, Route::PushN);
    set(OP_PUSHV, Route::PushV);
    set(OP_PUSHS, Route::PushS);
    set(OP_PUSHX, Route::PushX);
    set(OP_ADD, Route::Add);
    set(OP_SUB, Route::Sub);
    set(OP_MUL, Route::Mul);
    for (std::int32_t op : {OP_CMPEQ, OP_CMPNE, OP_CMPLE, OP_CMPGE, OP_CMPLT, OP_CMPGT, OP_AND, OP_OR, OP_MAX,
                            OP_MIN})
        set(op, Route::Binary);
    set(OP_DIV, Route::Div);
    set(OP_MOD, Route::Mod);
    set(OP_GOTO, Route::Jump);
    set(OP_IFGOTO, Route::JumpIf);
    set(OP_GETNEXT, Route::Next);
    set(OP_LINEMARK, Route::Line);
    set(OP_BEGCND, Route::Open);
    set(OP_BEGSUBSCR, Route::Open);
    set(OP_ENDCND, Route::Close);
    set(OP_ENDSUBSCR, Route::Close);
    set(OP_BEGROW, Route::BeginRow);
    set(OP_ROWNAME, Route::NameRow);
    set(OP_ENDROW, Route::EndRow);
    set(OP_BEGFOR, Route::BeginLoop);
    set(OP_ENDFOR, Route::EndLoop);
    return t;
}();

// Two numbers or references, no deferred error, no calc assignment: the operator worked
// out in place, with the general path's kinds; false (nothing changed) otherwise.
template <class F>
[[gnu::always_inline]] inline bool plainBinary(ExecContext& ctx, F f) {
    const std::int32_t i = ctx.sp - 1;
    if (i < 1) return false;
    const std::int32_t ka = ctx.kind[i], kb = ctx.kind[i + 1];
    if (ka == KIND_STRING || kb == KIND_STRING) return false;
    const double a = ctx.val[i], b = ctx.val[i + 1];
    ctx.sp = i;
    if (ka == KIND_NUMBER && kb == KIND_NUMBER) ctx.index[i] = -1;
    else ctx.combineKinds(i, 2);
    ctx.val[i] = f(a, b);
    return true;
}

// @MOD of two numbers by a divisor the general path takes, as that path works it out.
[[gnu::always_inline]] inline bool plainModulo(ExecContext& ctx) {
    const std::int32_t i = ctx.sp - 1;
    if (i < 1 || ctx.kind[i] != KIND_NUMBER || ctx.kind[i + 1] != KIND_NUMBER ||
        !(std::fabs(ctx.val[i + 1]) >= EPS30))
        return false;
    double x = ctx.val[i], y = ctx.val[i + 1], r = 0;
    MODULOF(&x, &y, &r);
    ctx.sp = i;
    ctx.index[i] = -1;
    ctx.val[i] = r;
    ctx.tag[i] = 0;
    return true;
}

// A push by the loop that filled the stack: the next instruction, when there is one,
// finds it full.
[[gnu::noinline]] void stackFilled(ExecContext& ctx, std::int32_t next, std::int32_t last) {
    ctx.ip = next;
    if (next <= last) ctx.overflow();
}

std::int32_t callIndexBase(const ExecContext& ctx) {
    return ctx.depth > 0 ? ctx.calls[static_cast<std::size_t>(ctx.depth)].indexBase : 0;
}

}  // namespace

void runCoreOp(ExecContext& ctx, std::int32_t op) {
    if (!coreOp(ctx, op)) ctx.internalError();
}

// The registers the frequent operations use live in locals: `pc` stands on the next
// instruction's word. A handler outside the loop finds ctx.ip on its instruction, and
// after it the loop reads back the position and the code base (which anything that
// allocates may move); the last word and the call's index base change only with a
// procedure call or return, which run among the other operations.
void runInstructions(ExecContext& ctx) {
    const bool calcMode = ctx.calcMode;
    const std::int32_t wordsPerDouble = ctx.state->WORDSPERDBL;
    const std::int32_t numberWords = 1 + std::max(wordsPerDouble, 0);
    std::int32_t* const sourceLine = ctx.args.sourceLine;
    // Code word p is words[p - 1]; `end` is the last word's address.
    const std::int32_t* words = ctx.words;
    const std::int32_t* pc = words + (ctx.jumped ? ctx.ip : ctx.ip + 1) - 1;
    std::int32_t last = *ctx.args.last;
    const std::int32_t* end = words + last - 1;
    std::int32_t indexBase = callIndexBase(ctx);
    ctx.jumped = false;
    auto position = [&](const std::int32_t* at) { return static_cast<std::int32_t>(at - words) + 1; };
    if (pc <= end && ctx.sp >= STACKSIZE) {
        ctx.overflow();
        return;
    }
    // Before a handler outside the loop.
    auto leave = [&]() { ctx.ip = position(pc); };
    // After it; false when the run ends.
    auto resume = [&]() {
        if (ctx.ended) return false;
        const std::int32_t next = ctx.jumped ? ctx.ip : ctx.ip + 1;
        ctx.jumped = false;
        words = ctx.words;
        pc = words + next - 1;
        end = words + last - 1;
        if (ctx.sp >= STACKSIZE && pc <= end) {
            ctx.overflow();
            return false;
        }
        return true;
    };
    auto resumeOther = [&]() {
        last = *ctx.args.last;
        indexBase = callIndexBase(ctx);
        return resume();
    };
    // One entry pushed by the loop itself: the stack had room for it. False when it is
    // full now, which the next instruction, if there is one, reports.
    auto pushed = [&](double v) {
        const std::int32_t i = ++ctx.sp;
        ctx.val[i] = v;
        ctx.kind[i] = KIND_NUMBER;
        ctx.index[i] = -1;
        ctx.tag[i] = 0;
        if (i < STACKSIZE) [[likely]]
            return true;
        stackFilled(ctx, position(pc), position(end));
        return false;
    };
    // The jump whose operand word is at `operand`; false when the run ended on an interrupt.
    auto jumpFrom = [&](const std::int32_t* operand) {
        pc = operand + *operand;
        if (++ctx.jumps <= POLLEVERY) [[likely]]
            return true;
        ctx.ip = position(pc);
        return ctx.pollAfterJumps();
    };
    while (pc <= end) {
        const std::int32_t op = *pc;
        const std::size_t at = static_cast<std::uint32_t>(op) - static_cast<std::uint32_t>(OPCODE_MIN);
        switch (at < static_cast<std::size_t>(NUMOPCODES) ? kRoutes[at] : Route::Other) {
        case Route::PushN: {
            double v;
            if (wordsPerDouble >= 2) [[likely]] {
                std::memcpy(&v, pc + 1, sizeof v);
            } else {
                v = 0;
                GETINLINEDBL(ctx.state, pc + 1, &v);
            }
            pc += numberWords;
            if (!pushed(v)) return;
            continue;
        }
        case Route::PushX: {
            const std::int32_t k = pc[1] + indexBase;
            if (k < 1 || k > MAXINDEXPOS) [[unlikely]] {
                ctx.ip = position(pc + 1);
                ctx.internalError();
                return;
            }
            pc += 2;
            if (!pushed(ctx.frame[static_cast<std::size_t>(k)])) return;
            continue;
        }
        case Route::PushV:
            ctx.ip = position(pc + 1);
            pushVariable(ctx, pc[1]);
            if (!resume()) return;
            continue;
        case Route::PushS:
            // The element's entry takes the place of its subscript: the stack does not grow.
            if (const std::int32_t e = pc[1]; e >= 1 && !ctx.hasDeferred()) {
                if (const DenseShape* shape = ctx.denseShape(pc[2]);
                    shape != nullptr && pushDenseElementOf(ctx, e, shape)) {
                    pc += 3;
                    continue;
                }
            }
            leave();
            pushElementGeneral(ctx);
            if (!resume()) return;
            continue;
        case Route::Add:
            if (!ctx.hasDeferred() && plainBinary(ctx, [](double a, double b) { return a + b; })) {
                pc += 1;
                continue;
            }
            break;
        case Route::Sub:
            if (!ctx.hasDeferred() && !calcMode && plainBinary(ctx, [](double a, double b) { return a + (-b); })) {
                pc += 1;
                continue;
            }
            break;
        case Route::Mul:
            if (!ctx.hasDeferred() && plainBinary(ctx, [](double a, double b) { return a * b; })) {
                pc += 1;
                continue;
            }
            break;
        case Route::Binary:
            if (!ctx.hasDeferred() && plainBinary(ctx, [op](double a, double b) {
                    double v = 0;
                    plainOperation(op, a, b, v);
                    return v;
                })) {
                pc += 1;
                continue;
            }
            break;
        case Route::Div: break;
        case Route::Mod:
            if (!ctx.hasDeferred() && plainModulo(ctx)) {
                pc += 1;
                continue;
            }
            leave();
            if (!runOtherOp(ctx, op) || !resumeOther()) return;
            continue;
        case Route::Jump:
            if (!jumpFrom(pc + 1)) return;
            continue;
        case Route::JumpIf:
            if (const std::int32_t c = ctx.sp;
                !calcMode && c >= 1 && ctx.tag[c] <= 0 && ctx.kind[c] != KIND_STRING) {
                const double v = ctx.val[c];
                ctx.sp = c - 1;
                if (v != 0) pc += 2;
                else if (!jumpFrom(pc + 1)) return;
                continue;
            }
            leave();
            conditionalJump(ctx);
            if (!resume()) return;
            continue;
        case Route::Next:
            leave();
            nextMember(ctx);
            if (!resume()) return;
            continue;
        case Route::Line:
            *sourceLine = pc[1];
            pc += 2;
            continue;
        // The row markers but ENDROW change neither the stack's height nor the code.
        case Route::Open:
            rowmark::openCondition(ctx);
            pc += 1;
            continue;
        case Route::Close:
            leave();
            rowmark::endCondition(ctx);
            pc += 1;
            continue;
        case Route::BeginRow:
            leave();
            rowmark::beginRow(ctx);
            pc += 1;
            continue;
        case Route::NameRow:
            leave();
            rowmark::nameRow(ctx);
            pc += 2;
            continue;
        case Route::EndRow:
            leave();
            rowmark::endRow(ctx);
            if (!resume()) return;
            continue;
        case Route::BeginLoop:
            leave();
            if (!rowmark::beginLoop(ctx)) return;
            pc += 1;
            continue;
        case Route::EndLoop:
            rowmark::endLoop(ctx);
            pc += 1;
            continue;
        case Route::Core:
            leave();
            coreOp(ctx, op);
            if (!resume()) return;
            continue;
        case Route::Other:
            leave();
            if (!runOtherOp(ctx, op) || !resumeOther()) return;
            continue;
        default: __builtin_unreachable();
        }
        // The operators' general path: strings, deferred errors, division and calc-mode
        // assignments.
        leave();
        binaryGeneral(ctx, op);
        if (!resume()) return;
    }
    ctx.ip = position(pc);
}

}  // namespace calc
