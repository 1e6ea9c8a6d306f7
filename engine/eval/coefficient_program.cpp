/*
 * Compiles a run of postfix instruction words that leaves plain numbers into a short list of
 * steps, then evaluates that list for each frame on a small stack in the caller's buffer.
 * Program::compile walks the words, keeps the part up to the last operation or known element, and
 * lets joinConstants shorten it; Program::run replays the steps and returns false wherever it
 * cannot vouch for the result. Cache keeps such programs by starting word and drops those that
 * fail to compile or decline too often. Its compile, declined, ran and drop act on the entry of
 * the latest lookup, so a lookup has to come first.
 */
#include "engine/eval/coefficient_program.h"

#include <algorithm>
#include <cmath>

#include "engine/compiler/instruction_code.h"
#include "engine/generate/scalar_code.h"
#include "numerics/elementary_functions.h"
#include "numerics/inverse_and_rounding.h"
#include "numerics/language_arithmetic.h"

namespace coefprog {

bool foldValue(std::int32_t code, std::span<const double> a, double& r) {
    // Arithmetic, powers and the elementary functions by the library's own rules: a
    // folded coefficient is the number the library would compute, and an operation
    // outside their domain stays in the row for the library to report.
    switch (elementary::value(code, a, r)) {
    // A result can lie inside the function's domain and still overflow, so an infinite or NaN
    // value is refused here as well.
    case elementary::Result::Ok: return std::isfinite(r);
    case elementary::Result::Domain: return false;
    case elementary::Result::NotElementary: break;
    }
    // Missing operands read as zero, which lets NOT share this path with the two-operand codes.
    const double x = a.empty() ? 0.0 : a[0], y = a.size() > 1 ? a[1] : 0.0;
    switch (code) {
    case scode::MOD: {
        // Written as a negated comparison so that a NaN divisor is refused together with one near
        // zero.
        if (!(std::fabs(y) >= 1e-30)) return false;
        double v = x, d = y;
        MODULOF(&v, &d, &r);
        break;
    }
    case scode::EQUAL: r = x == y ? 1.0 : 0.0; break;
    case scode::NOTEQUAL: r = x != y ? 1.0 : 0.0; break;
    case scode::LTOREQ: r = x <= y ? 1.0 : 0.0; break;
    case scode::GTOREQ: r = x >= y ? 1.0 : 0.0; break;
    case scode::LTHAN: r = x < y ? 1.0 : 0.0; break;
    case scode::GTHAN: r = x > y ? 1.0 : 0.0; break;
    case scode::AND: r = x != 0.0 && y != 0.0 ? 1.0 : 0.0; break;
    case scode::OR: r = x != 0.0 || y != 0.0 ? 1.0 : 0.0; break;
    case scode::NOT: r = x == 0.0 ? 1.0 : 0.0; break;
    // The branches are read straight from a[1] and a[2], so the caller must pass three operands
    // for IF.
    case scode::IF: r = x != 0.0 || std::isnan(x) ? a[1] : a[2]; break;
    default: return false;
    }
    return std::isfinite(r);
}

namespace {

// The operations a program folds: each one's scalar code and operands.
struct Folded {
    std::int32_t code = 0, args = 0;
    Program::Kind kind = Program::Kind::Constant;
};
// Any other instruction gives args 0, which compile takes as the end of the stretch.
Folded folded(std::int32_t op) {
    switch (op) {
    case OP_ADD: return {scode::PLUS, 2, Program::Kind::Add};
    case OP_SUB: return {scode::MINUS, 2, Program::Kind::Sub};
    case OP_MUL: return {scode::MULTIPLY, 2, Program::Kind::Mul};
    case OP_DIV: return {scode::DIVIDE, 2, Program::Kind::Div};
    case OP_MOD: return {scode::MOD, 2, Program::Kind::Mod};
    case OP_CMPEQ: return {scode::EQUAL, 2, Program::Kind::Eq};
    case OP_CMPNE: return {scode::NOTEQUAL, 2, Program::Kind::Ne};
    case OP_CMPLE: return {scode::LTOREQ, 2, Program::Kind::Le};
    case OP_CMPGE: return {scode::GTOREQ, 2, Program::Kind::Ge};
    case OP_CMPLT: return {scode::LTHAN, 2, Program::Kind::Lt};
    case OP_CMPGT: return {scode::GTHAN, 2, Program::Kind::Gt};
    case OP_AND: return {scode::AND, 2, Program::Kind::And};
    case OP_OR: return {scode::OR, 2, Program::Kind::Or};
    case OP_NEGATE: return {scode::NEGATE, 1, Program::Kind::Negate};
    case OP_NOT: return {scode::NOT, 1, Program::Kind::Not};
    case OP_ABS: return {scode::ABS, 1, Program::Kind::Abs};
    case OP_IF: return {scode::IF, 3, Program::Kind::If};
    default: return {};
    }
}

// Frames count from 1, so frame[0] is not read, and an index number outside 1..nframe counts as
// zero.
double indexValue(const std::int32_t* frame, std::int32_t nframe, std::int32_t k) {
    return k >= 1 && k <= nframe ? frame[k] : 0.0;
}

}  // namespace

// With 1, 7, I, *, 13, J, *, +, 100, MOD, + in that order, the stack peaks at four values when J
// is pushed, which just fits MAXDEPTH. The eleven steps become ten once 100 joins MOD. At I = 10
// and J = 5 the program gives 70 + 65 = 135, then 35, then 36.
bool Program::compile(const std::int32_t* code, std::int32_t len, std::int32_t start,
                      std::int32_t wordsPerDbl, const std::int32_t* frame, std::int32_t nframe,
                      Model& model) {
    steps_.clear();
    elements_.clear();
    end_ = start;
    results_ = depth_ = line_ = 0;
    // Positions are 1-based. Reading past the code yields 99999 rather than touching memory, but
    // that number would still pass as an operand, hence the separate checks against len below.
    const auto at = [&](std::int32_t p) { return p >= 1 && p <= len ? code[p - 1] : 99999; };
    std::int32_t p = start, depth = 0, line = 0;
    std::size_t kept = 0;
    // Each accepted instruction moves the end; the stretch stops at the first that is not.
    for (;;) {
        const std::int32_t op = at(p);
        // A line mark adds no step and does not move end_, so a mark after the last kept step
        // stays outside the stretch.
        if (op == OP_LINEMARK && p + 1 <= len) {
            line = at(p + 1);
            p += 2;
            continue;
        }
        if (op == OP_PUSHN || op == OP_PUSHX || op == OP_BEGSUBSCR) {
            if (depth >= MAXDEPTH) break;
            if (op == OP_PUSHN) {
                // The number fills the wordsPerDbl words after the opcode, and all of them must
                // lie inside the code before the model reads them.
                if (wordsPerDbl < 0 || p + wordsPerDbl > len) break;
                double x = 0;
                if (!model.number(code + p, x)) break;
                steps_.push_back({Kind::Constant, 0, 0, x});
                p += 1 + wordsPerDbl;
            } else if (op == OP_PUSHX) {
                if (p + 1 > len) break;
                steps_.push_back({Kind::Index, at(p + 1), 0, 0.0});
                p += 2;
            } else {
                // BEGSUBSCR {PUSHX k | PUSHN x} ENDSUBSCR PUSHS e q, of an element whose
                // value is known here.
                Element el;
                std::int32_t s = p + 1;
                bool plain = true;
                while (at(s) != OP_ENDSUBSCR) {
                    // Checked before anything is written, because sub and constant have room for
                    // just MAXDIM subscripts.
                    if (el.dim >= DenseShape::MAXDIM) { plain = false; break; }
                    const auto j = static_cast<std::size_t>(el.dim);
                    if (at(s) == OP_PUSHX && s + 1 <= len) {
                        el.sub[j] = at(s + 1);
                        // Zero in sub marks a constant subscript, so an index number below 1 must
                        // not be stored there.
                        if (el.sub[j] < 1) { plain = false; break; }
                        s += 2;
                    } else if (at(s) == OP_PUSHN && wordsPerDbl >= 0 && s + wordsPerDbl <= len) {
                        if (!model.number(code + s, el.constant[j])) { plain = false; break; }
                        s += 1 + wordsPerDbl;
                    } else {
                        plain = false;
                        break;
                    }
                    ++el.dim;
                }
                // Here s stands on ENDSUBSCR, so PUSHS, the attribute and the set are at s + 1, s
                // + 2 and s + 3, and the next instruction is at s + 4.
                if (!plain || el.dim < 1 || at(s + 1) != OP_PUSHS || s + 3 > len) break;
                el.attr = at(s + 2);
                const DenseShape* shape = el.attr >= 1 ? model.shape(at(s + 3)) : nullptr;
                if (shape == nullptr || shape->dim != el.dim) break;
                // The element carries its own shape, so run can address it without the model.
                el.shape = *shape;
                double values[DenseShape::MAXDIM];
                for (std::int32_t j = 0; j < el.dim; ++j) {
                    const auto u = static_cast<std::size_t>(j);
                    values[u] = el.sub[u] != 0 ? indexValue(frame, nframe, el.sub[u]) : el.constant[u];
                }
                // Only this frame's element is tested. Another frame may reach one of unknown
                // value, so run checks the status again each time.
                const std::int64_t member = el.shape.member(values);
                // A decision variable ends the stretch: its term is written, not folded.
                if (member < 1 || !model.known(el.shape.slot(member, el.attr))) break;
                // The step holds the element's position in elements_, so it must be taken before
                // the element is appended.
                steps_.push_back({Kind::Element, static_cast<std::int32_t>(elements_.size()), 0, 0.0});
                elements_.push_back(el);
                p = s + 4;
            }
            ++depth;
            depth_ = std::max(depth_, depth);
        } else if (const Folded f = folded(op); f.args > 0 && depth >= f.args) {
            // An operation needs all its operands from inside the stretch; one reaching for a
            // value pushed before it ends the walk. It replaces args values by one, so depth falls
            // by args - 1: two for IF, none for NOT.
            steps_.push_back({f.kind, f.code, f.args, 0.0});
            depth -= f.args - 1;
            ++p;
        } else {
            break;
        }
        // Trailing pushes are cheap to walk: the stretch ends with its last operation or
        // element.
        if (isOperation(steps_.back().kind) || steps_.back().kind == Kind::Element) {
            // These are recorded together so that end_, results_ and line_ describe the same cut
            // as the steps that survive it.
            kept = steps_.size();
            end_ = p;
            results_ = depth;
            line_ = line;
        }
    }
    // Drops the pushes walked after the last operation or element. This must precede
    // joinConstants, as kept counts unjoined steps.
    steps_.resize(kept);
    compiledSteps_ = static_cast<std::int32_t>(kept);
    if (kept == 0 || results_ < 1) return false;
    joinConstants();
    return true;
}

// In postfix order a constant directly before a binary operation is its right operand, so the two
// can become one step that needs no push. I, 7, * becomes I, MulConstant 7, while 7, I, * stays as
// it is. The list is compacted in place, which works because the write position never passes the
// read position.
void Program::joinConstants() {
    std::size_t to = 0;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        Step st = steps_[i];
        if (st.kind == Kind::Constant && i + 1 < steps_.size()) {
            Kind joined = Kind::Constant;
            switch (steps_[i + 1].kind) {
            case Kind::Add: joined = Kind::AddConstant; break;
            case Kind::Sub: joined = Kind::SubConstant; break;
            case Kind::Mul: joined = Kind::MulConstant; break;
            case Kind::Div: joined = Kind::DivConstant; break;
            case Kind::Mod: joined = Kind::ModConstant; break;
            default: break;
            }
            if (joined != Kind::Constant) {
                st = steps_[i + 1];
                st.kind = joined;
                st.x = steps_[i].x;
                // Skips the operation just absorbed, so it is not copied a second time.
                ++i;
            }
        }
        steps_[to++] = st;
    }
    steps_.resize(to);
}

bool Program::indexesWithin(std::int32_t n) const {
    for (const Step& st : steps_)
        if (st.kind == Kind::Index && (st.a < 1 || st.a > n)) return false;
    // Constant subscripts hold 0 in sub and pass this test; compile has already refused index
    // numbers below 1.
    for (const Element& el : elements_)
        for (std::int32_t j = 0; j < el.dim; ++j)
            if (el.sub[j] > n) return false;
    return true;
}

bool Program::run(const std::int32_t* frame, std::int32_t nframe, const Values& v, double* out,
                  bool folded) const {
    // The values are worked out in place: out is the stretch's stack.
    double* top = out - 1;  // the newest value
    // The rules are foldValue's, written out for each operation.
    const auto finite = [&top] { return std::isfinite(*top); };
    // Cases that end in break go on to the finite check below the switch. Those that end in
    // continue skip it, since a comparison, a sign change or a choice between two values cannot
    // overflow.
    for (const Step& st : steps_) {
        switch (st.kind) {
        case Kind::Constant: *++top = st.x; continue;
        case Kind::Index: *++top = indexValue(frame, nframe, st.a); continue;
        case Kind::Element: {
            const Element& el = elements_[static_cast<std::size_t>(st.a)];
            // Members count from 1, each subscript adding (t - 1) times its stride. With strides 4
            // and 1, subscripts 2 and 3 give 1 + 4 + 2 = 7.
            std::int64_t member = 1;
            for (std::int32_t j = 0; j < el.dim; ++j) {
                const auto u = static_cast<std::size_t>(j);
                std::int64_t t = 0;
                if (const std::int32_t k = el.sub[u]; k != 0) {
                    t = k <= nframe ? frame[k] : 0;
                } else {
                    const double c = el.constant[u];
                    t = static_cast<std::int64_t>(c);
                    // A constant subscript must be a whole number: 2.5 truncates to 2, differs
                    // from it, and declines.
                    if (static_cast<double>(t) != c) return false;
                }
                // Each subscript is held to its own count, because one too large could otherwise
                // land on another valid member. An index beyond the frame was read as 0 and
                // declines here too.
                if (t < 1 || t > el.shape.counts[u]) return false;
                member += (t - 1) * el.shape.strides[u];
            }
            const std::int32_t slot = el.shape.slot(member, el.attr);
            if (slot < 1 || slot > v.count || v.status[slot - 1] < 4) return false;
            *++top = v.value[slot - 1];
            // Every value stays finite, so no comparison meets a NaN.
            if (!finite()) return false;
            continue;
        }
        // Binary operations find the left operand in top[-1] and the right in top[0], and leave
        // the result in the left one's place: 10, 3, - leaves 7.
        case Kind::Add: top[-1] += top[0]; --top; break;
        case Kind::Sub: top[-1] -= top[0]; --top; break;
        case Kind::Mul: top[-1] *= top[0]; --top; break;
        case Kind::Div:
            // Below 1 the overflow rule decides: the walk folds it by foldValue.
            if (!(std::fabs(top[0]) >= 1.0)) return false;
            top[-1] /= top[0];
            --top;
            break;
        case Kind::Mod: {
            if (!(std::fabs(top[0]) >= 1e-30)) return false;
            double x = top[-1], d = top[0], r = 0;
            if (folded)
                FMODF(&x, &d, &r);
            else
                MODULOF(&x, &d, &r);
            *--top = r;
            break;
        }
        case Kind::Eq: top[-1] = top[-1] == top[0] ? 1.0 : 0.0; --top; continue;
        case Kind::Ne: top[-1] = top[-1] != top[0] ? 1.0 : 0.0; --top; continue;
        case Kind::Le: top[-1] = top[-1] <= top[0] ? 1.0 : 0.0; --top; continue;
        case Kind::Ge: top[-1] = top[-1] >= top[0] ? 1.0 : 0.0; --top; continue;
        case Kind::Lt: top[-1] = top[-1] < top[0] ? 1.0 : 0.0; --top; continue;
        case Kind::Gt: top[-1] = top[-1] > top[0] ? 1.0 : 0.0; --top; continue;
        case Kind::And: top[-1] = top[-1] != 0.0 && top[0] != 0.0 ? 1.0 : 0.0; --top; continue;
        case Kind::Or: top[-1] = top[-1] != 0.0 || top[0] != 0.0 ? 1.0 : 0.0; --top; continue;
        case Kind::Negate: *top = -*top; continue;
        case Kind::Not: *top = *top == 0.0 ? 1.0 : 0.0; continue;
        case Kind::Abs: *top = std::fabs(*top); continue;
        // The condition lies deepest, then the value for true, then the value for false; three
        // values shrink to one.
        case Kind::If: top[-2] = top[-2] != 0.0 ? top[-1] : top[0]; top -= 2; continue;
        case Kind::AddConstant: *top += st.x; break;
        case Kind::SubConstant: *top -= st.x; break;
        case Kind::MulConstant: *top *= st.x; break;
        case Kind::DivConstant:
            // Same limit as for Div, so a constant divisor such as 0.5 makes every run that
            // reaches this step decline.
            if (!(std::fabs(st.x) >= 1.0)) return false;
            *top /= st.x;
            break;
        case Kind::ModConstant: {
            if (!(std::fabs(st.x) >= 1e-30)) return false;
            double x = *top, d = st.x, r = 0;
            if (folded)
                FMODF(&x, &d, &r);
            else
                MODULOF(&x, &d, &r);
            *top = r;
            break;
        }
        }
        if (!finite()) return false;
    }
    return true;
}

// The first visit is counted here, so the next lookup of the same word brings visits to 2 and asks
// for compilation. Growing entries_ moves the programs, so a pointer from an earlier lookup must
// not be kept across an add.
void Cache::add(std::int32_t ip) {
    if (entries_.capacity() == 0) entries_.reserve(4);
    Entry& e = entries_.emplace_back();
    e.ip = ip;
    e.visits = 1;
    last_ = &e;
}

const Program* Cache::compile(const std::int32_t* code, std::int32_t len, std::int32_t wordsPerDbl,
                              const std::int32_t* frame, std::int32_t nframe, Model& model) {
    Entry& e = *last_;
    // Set before the attempt; with none set on failure, later lookups of this word return nullptr
    // without asking again.
    e.compiled = true;
    if (!e.program.compile(code, len, e.ip, wordsPerDbl, frame, nframe, model)) {
        e.none = true;
        return nullptr;
    }
    return &e.program;
}

void Cache::declined() {
    // A stretch that folds at some terms only: the others walk it as it is.
    if (++last_->declined >= 8 && last_->declined * 2 > last_->visits) last_->none = true;
}

}  // namespace coefprog
