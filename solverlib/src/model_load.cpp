// Loading a model: the whole instruction-list model at once, or row by row for a model
// whose rows must be affine; names, special sets, semicontinuous data, starts, priorities.
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include <omp.h>

#include "numerics/page_prefault.h"
#include "environment.h"
#include "model_store.h"
#include "solution.h"
#include "tape.h"
#include "solverlib/include/zumra.h"

using namespace zumra;

namespace {

template <typename T>
std::span<const T> view(const T* data, std::int32_t count) {
    return {data, data ? static_cast<std::size_t>(std::max(count, 0)) : 0};
}

bool validVarType(char& t) {
    t = static_cast<char>(std::toupper(static_cast<unsigned char>(t)));
    return t == 'C' || t == 'B' || t == 'I';
}

bool validRowType(char& t) {
    t = static_cast<char>(std::toupper(static_cast<unsigned char>(t)));
    return t == 'L' || t == 'G' || t == 'E';
}

// The caller's column arrays; null: not given.
struct ColumnInput {
    const char* type = nullptr;
    const double* start = nullptr;
    const double* lower = nullptr;
    const double* upper = nullptr;
};

// Fresh room of a vector (reserved, holding no objects past its entries).
template <class T>
std::span<std::byte> roomOf(std::vector<T>& v) {
    return {reinterpret_cast<std::byte*>(v.data() + v.size()), (v.capacity() - v.size()) * sizeof(T)};
}

// Backs fresh room of several vectors on all threads together, a run of pages at a time:
// one wake-up for all of them, and each fault is taken on whichever thread is free. Inside
// a parallel region; its threads meet at the end.
void backTogether(std::span<const std::span<std::byte>> rooms) {
    constexpr std::size_t kPage = 4096, kRun = 64 * kPage;
    std::size_t runs = 0;
    for (const auto& r : rooms) runs += (r.size() + kRun - 1) / kRun;
    const auto n = static_cast<std::int64_t>(runs);
#pragma omp for schedule(dynamic, 1)
    for (std::int64_t k = 0; k < n; ++k) {
        auto rest = static_cast<std::size_t>(k);
        std::size_t r = 0;
        for (; rest >= (rooms[r].size() + kRun - 1) / kRun; ++r) rest -= (rooms[r].size() + kRun - 1) / kRun;
        const std::size_t from = rest * kRun, to = std::min(rooms[r].size(), from + kRun);
        backFreshPages(rooms[r].data() + from, to - from);
    }
}

// Columns from the caller's arrays, and the constants; 0 or an error code. A large model's
// fresh arrays are first backed on all threads together (with the room that `reserveMore`
// reserves, of `moreBytes`, and `then` fills), then taken side by side, each whole by a
// thread that fills it and gives its source back (`release`), while `then` runs on
// another: the threads are woken once, where a region a step would wake them all at
// every step. `moved` tells whether a start was not given or lies off its bounds.
template <class ReserveMore, class Then>
std::int32_t takeColumns(ModelStore& store, std::int32_t nvars, const ColumnInput& in,
                         std::span<const double> numbers, bool release, bool& moved,
                         std::size_t moreBytes, ReserveMore reserveMore, Then then) {
    const auto n = static_cast<std::size_t>(std::max(nvars, 0));
    const bool large = n > (std::size_t{1} << 16) || numbers.size() > (std::size_t{1} << 16);
    const bool together = large && omp_get_max_threads() > 1;
    std::vector<std::span<std::byte>> rooms;
    const auto reserve = [&](auto& v, std::size_t size) {
        if (!together) return reserveBackedHere(v, size);
        v.reserve(size);
        rooms.push_back(roomOf(v));
    };
    reserve(store.lower, n);
    reserve(store.upper, n);
    reserve(store.type, n);
    reserve(store.start, n);
    // Beside room of at least the constants' size, the constants' room is backed as they
    // are copied, a slice at a time, each slice's source given back before the next: the
    // two copies are then not held at once beside that room.
    const bool sliced = together && moreBytes >= numbers.size_bytes();
    if (sliced) {
        store.numbers.reserve(numbers.size());
        adviseHugePages(store.numbers.data(), numbers.size_bytes());
    } else {
        reserve(store.numbers, numbers.size());
    }
    const auto alsoBack = reserveMore();
    if (together) rooms.insert(rooms.end(), alsoBack.begin(), alsoBack.end());
    for (const auto& r : rooms) adviseHugePages(r.data(), r.size());
    // The bounds are read by their own threads and by the start's, and given back by the
    // last of the three.
    std::atomic<int> boundReaders{3};
    const auto boundsRead = [&] {
        if (boundReaders.fetch_sub(1) != 1 || !release) return;
        releasePages(const_cast<double*>(in.lower), in.lower ? sizeof(double) * n : 0);
        releasePages(const_cast<double*>(in.upper), in.upper ? sizeof(double) * n : 0);
    };
    const auto fill = [&](std::vector<double>& v, const double* from, double value) {
        if (from) v.assign(from, from + n);
        else v.assign(n, value);
    };
    std::int32_t firstBad = nvars;
    bool off = false;
    std::array<std::exception_ptr, 6> failed;
    const auto guard = [&](std::size_t k, auto&& step) {
        try {
            step();
        } catch (...) {
            failed[k] = std::current_exception();
        }
    };
#pragma omp parallel if (large)
    {
        if (together) backTogether(rooms);
#pragma omp sections nowait
        {
#pragma omp section
            guard(0, [&] {
                fill(store.lower, in.lower, 0.0);
                boundsRead();
            });
#pragma omp section
            guard(1, [&] {
                fill(store.upper, in.upper, ZS_INFINITE_VALUE);
                boundsRead();
            });
#pragma omp section
            guard(2, [&] {
                store.type.assign(n, 'C');
                for (std::size_t j = 0; in.type && j < n; ++j) {
                    char t = in.type[j];
                    if (!validVarType(t)) {
                        firstBad = static_cast<std::int32_t>(j);
                        return;
                    }
                    store.type[j] = t;
                }
                if (release && in.type) releasePages(const_cast<char*>(in.type), n);
            });
#pragma omp section
            guard(3, [&] {
                // From the caller's arrays: the bounds are being filled beside this.
                for (std::size_t j = 0; j < n && !off; ++j) {
                    const double v = in.start ? in.start[j] : ModelStore::notGiven;
                    const double lo = in.lower ? in.lower[j] : 0.0;
                    const double hi = in.upper ? in.upper[j] : ZS_INFINITE_VALUE;
                    off = !(ModelStore::startValueOf(v, lo, hi) == v);
                }
                boundsRead();
                fill(store.start, in.start, ModelStore::notGiven);
            });
#pragma omp section
            guard(4, [&] {
                // Slices end on page boundaries of the source, so that each of its pages is
                // given back with the slice that holds it.
                constexpr std::uintptr_t kPage = 4096;
                const std::size_t kSlice = sliced ? std::size_t{1} << 17 : numbers.size();
                for (std::size_t from = 0; from < numbers.size();) {
                    std::size_t to = std::min(numbers.size(), from + kSlice);
                    if (to < numbers.size()) {
                        const auto end = reinterpret_cast<std::uintptr_t>(numbers.data() + to);
                        to = std::min(numbers.size(), to + ((kPage - end % kPage) % kPage) / sizeof(double));
                    }
                    store.numbers.insert(store.numbers.end(), numbers.begin() + static_cast<std::ptrdiff_t>(from),
                                         numbers.begin() + static_cast<std::ptrdiff_t>(to));
                    if (release) releasePages(const_cast<double*>(numbers.data() + from), sizeof(double) * (to - from));
                    from = to;
                }
            });
#pragma omp section
            guard(5, [&] {
                if (!together)
                    for (const auto& r : alsoBack) prefaultPages(r.data(), r.size(), 1);
                then();
            });
        }
    }
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
    store.colNames.clear();
    store.mipStart.clear();
    store.priority.clear();
    if (firstBad < nvars) return ZS_ERR_INVALID_VARIABLE_TYPE;
    moved = off;
    return ZS_OK;
}

std::int32_t setColumns(ModelStore& store, std::int32_t nvars, const char* vartype,
                        const double* start, const double* lower, const double* upper) {
    bool moved = false;
    return takeColumns(store, nvars, {vartype, start, lower, upper}, {}, false, moved, 0,
                       [] { return std::array<std::span<std::byte>, 0>{}; }, [] {});
}

// The common row of a large model is a sum of constant multiples of distinct columns.
// Such a row is analysed here in one pass over its words, with the same arithmetic in the
// same order as the general analysis, so that both give the same terms bit for bit; any
// other row (another operation, a column twice, a value that is not finite at the point)
// is left to the general analysis, which also reports its faults.
class AffineRow {
public:
    bool analyse(std::span<const std::int32_t> code, std::span<const double> numbers,
                 std::span<const double> point, RowAnalysis& out) {
        // The row keeps a copy of its exact size (the work list is reserved for the longest
        // row the words could make), and the work list its room for the next row.
        return run(code, numbers, point, false) &&
               finish(std::vector<LinearTerm>(terms_.begin(), terms_.end()), stack_.back().c, out);
    }

    // One part of a long sum, from an instruction where the sum so far is the only entry
    // on the stack (continued), or from the start: the part's terms and what the join
    // needs to give the same result as one pass.
    struct Part {
        std::vector<LinearTerm> terms;
        double constant = 0, value = 0;  // of the sum at the part's end
        double addedAbs = 0;             // sum of the magnitudes added to the sum
        bool zeroAddends = true, negativeZeroAddends = true;
    };
    bool analysePart(std::span<const std::int32_t> code, std::span<const double> numbers,
                     std::span<const double> point, bool continued, Part& part) {
        if (!run(code, numbers, point, continued)) return false;
        part.terms = std::move(terms_);
        terms_ = {};
        part.constant = stack_.back().c;
        part.value = stack_.back().value;
        part.addedAbs = addedAbs_;
        part.zeroAddends = zeroAddends_;
        part.negativeZeroAddends = negativeZeroAddends_;
        return true;
    }

    // The row from the parts of its list in order, as analyse gives it for the whole list;
    // false when the parts cannot show that (the general analysis then decides).
    static bool join(std::vector<Part>& parts, RowAnalysis& out) {
        if (parts.empty()) return false;
        // Every sum the one pass forms lies within the first part's value and the
        // magnitudes added after it: far from overflow, it forms no other values.
        double bound = std::fabs(parts.front().value);
        bool negativeZero = std::signbit(parts.front().constant);
        for (std::size_t k = 1; k < parts.size(); ++k) {
            if (!parts[k].zeroAddends) return false;
            bound += parts[k].addedAbs;
            negativeZero = negativeZero && parts[k].negativeZeroAddends;
        }
        if (!(bound < 1e300)) return false;
        // Zeros added to the first part's constant leave it, or decide the sign of a zero.
        double constant = parts.front().constant;
        if (constant == 0.0) constant = negativeZero ? -0.0 : 0.0;
        // The parts' terms side by side into their places, the pages backed first.
        std::vector<std::size_t> at(parts.size() + 1, 0);
        for (std::size_t k = 0; k < parts.size(); ++k) at[k + 1] = at[k] + parts[k].terms.size();
        std::vector<LinearTerm> terms;
        // Backed on all threads: the list is then filled once on this one before the copy.
        reserveBacked(terms, at.back());
        terms.resize(at.back());
        // Each part also tells whether its terms are in column order, each column once, and
        // how many have a coefficient; the joined list is then not read again for that.
        const auto n = static_cast<std::int64_t>(parts.size());
        std::int32_t ordered = 1;
        std::size_t nonzero = 0;
#pragma omp parallel for schedule(dynamic, 1) reduction(min : ordered) reduction(+ : nonzero)
        for (std::int64_t k = 0; k < n; ++k) {
            Part& p = parts[static_cast<std::size_t>(k)];
            for (std::size_t t = 0; t < p.terms.size(); ++t) {
                if (t > 0 && !(p.terms[t - 1].column < p.terms[t].column)) ordered = 0;
                nonzero += p.terms[t].coef != 0.0 ? 1 : 0;
            }
            std::copy(p.terms.begin(), p.terms.end(), terms.begin() + static_cast<std::ptrdiff_t>(at[static_cast<std::size_t>(k)]));
            p.terms = {};
        }
        // Across the parts' ends as well.
        for (std::size_t k = 1; k < parts.size() && ordered != 0; ++k)
            if (at[k] > 0 && at[k] < terms.size() && !(terms[at[k] - 1].column < terms[at[k]].column)) ordered = 0;
        if (ordered == 0) return finish(std::move(terms), constant, out);
        return finishOrdered(std::move(terms), constant, nonzero, out);
    }

private:
    bool run(std::span<const std::int32_t> code, std::span<const double> numbers,
             std::span<const double> point, bool continued) {
        terms_.clear();
        stack_.clear();
        continued_ = continued;
        addedAbs_ = 0;
        zeroAddends_ = negativeZeroAddends_ = true;
        // The sum so far: no terms, no constant, no value of its own in this part.
        if (continued) stack_.push_back({0.0, 0.0, 0});
        // A list of k column pushes has at least 3k - 1 words; room for them at once, as
        // the growth of one long row's terms would hold two copies at its last step.
        terms_.reserve(code.size() / 3 + 1);
        std::size_t i = 0;
        while (i < code.size()) {
            const std::int32_t c = code[i++];
            const int nOperands = operandWords(c);
            if (i + static_cast<std::size_t>(nOperands) > code.size()) return false;
            const std::int32_t operand = nOperands > 0 ? code[i] : 0;
            i += static_cast<std::size_t>(nOperands);
            switch (c) {
            case code::MARKER:
            case code::NOOP:
                break;
            case code::POSATE:
                if (stack_.empty()) return false;
                break;
            case code::PUSHNUM:
            case code::PUSHNUM2: {
                if (operand < 0 || static_cast<std::size_t>(operand) >= numbers.size()) return false;
                const double x = numbers[static_cast<std::size_t>(operand)];
                if (i + 3 <= code.size() && (code[i] == code::PUSHVAR || code[i] == code::PUSHVAR2) &&
                    code[i + 2] == code::MULTIPLY) {
                    // A constant times a column, the commonest term, in one step that leaves
                    // what the three leave.
                    const std::int32_t column = code[i + 1];
                    if (column < 0 || static_cast<std::size_t>(column) >= point.size()) return false;
                    const double at = point[static_cast<std::size_t>(column)];
                    if (!std::isfinite(at)) return false;
                    const double value = x * at;
                    if (!std::isfinite(value)) return false;
                    if (i + 3 < code.size() && code[i + 3] == code::PLUS && !stack_.empty()) {
                        // And added to the sum below it, as binary() adds it.
                        if (!addTerm(column, 1.0 * x, 0.0 * x, value)) return false;
                        i += 4;
                        break;
                    }
                    stack_.push_back({0.0 * x, value, terms_.size()});
                    terms_.push_back({column, 1.0 * x});
                    i += 3;
                    break;
                }
                stack_.push_back({x, x, terms_.size()});
                break;
            }
            case code::PUSHVAR:
            case code::PUSHVAR2: {
                if (operand < 0 || static_cast<std::size_t>(operand) >= point.size()) return false;
                const double x = point[static_cast<std::size_t>(operand)];
                if (!std::isfinite(x)) return false;
                if (i < code.size() && code[i] == code::PLUS && !stack_.empty()) {
                    if (!addTerm(operand, 1.0, 0.0, x)) return false;
                    ++i;
                    break;
                }
                stack_.push_back({0.0, x, terms_.size()});
                terms_.push_back({operand, 1.0});
                break;
            }
            case code::NEGATE: {
                if (stack_.empty() || (continued_ && stack_.size() == 1)) return false;
                Entry& a = stack_.back();
                if (!valueOf(c, {&a.value, 1}, a.value)) return false;
                if (constant(stack_.size() - 1)) a.c = a.value;
                else scale(stack_.size() - 1, -1.0);
                break;
            }
            case code::PLUS:
            case code::MINUS:
            case code::MULTIPLY:
            case code::DIVIDE:
                if (!binary(c)) return false;
                break;
            default:
                return false;
            }
        }
        return stack_.size() == 1;
    }

    static bool finish(std::vector<LinearTerm> terms, double constant, RowAnalysis& out) {
        const auto byColumn = [](const LinearTerm& a, const LinearTerm& b) { return a.column < b.column; };
        if (!std::is_sorted(terms.begin(), terms.end(), byColumn))
            std::sort(terms.begin(), terms.end(), byColumn);
        for (std::size_t k = 1; k < terms.size(); ++k)
            if (terms[k].column == terms[k - 1].column) return false;
        std::size_t nonzero = 0;
        for (const LinearTerm& t : terms) nonzero += t.coef != 0.0 ? 1 : 0;
        return finishOrdered(std::move(terms), constant, nonzero, out);
    }

    // The same for terms known to be in column order, each column once, `nonzero` of them
    // with a coefficient.
    static bool finishOrdered(std::vector<LinearTerm> terms, double constant, std::size_t nonzero,
                              RowAnalysis& out) {
        out = RowAnalysis{};
        out.constant = constant;
        if (nonzero == terms.size()) {
            // Every pushed column has a coefficient: the terms are the row, and their
            // columns are all it uses.
            out.linear = std::move(terms);
            out.columnsAreLinear = true;
        } else {
            out.columns.reserve(terms.size());
            for (const LinearTerm& t : terms) out.columns.push_back(t.column);
            out.linear.reserve(nonzero);
            for (const LinearTerm& t : terms)
                if (t.coef != 0.0) out.linear.push_back(t);
        }
        out.kind = out.linear.empty() ? RowKind::Constant : RowKind::Affine;
        return true;
    }

    // A value on the stack: its constant part, its value at the point, and its terms,
    // which run from `begin` to the next entry's begin (the newest to the end).
    struct Entry {
        double c;
        double value;
        std::size_t begin;
    };

    std::size_t end(std::size_t k) const {
        return k + 1 < stack_.size() ? stack_[k + 1].begin : terms_.size();
    }
    bool constant(std::size_t k) const { return stack_[k].begin == end(k); }
    void scale(std::size_t k, double f) {
        stack_[k].c *= f;
        for (std::size_t t = stack_[k].begin; t < end(k); ++t) terms_[t].coef *= f;
    }
    // The value as the evaluator computes it (sums and products written out: they are
    // most of the work), false when it has none.
    static bool valueOf(std::int32_t op, std::span<const double> args, double& result) {
        double r = 0.0;
        switch (op) {
        case code::PLUS: r = args[0] + args[1]; break;
        case code::MINUS: r = args[0] - args[1]; break;
        case code::MULTIPLY: r = args[0] * args[1]; break;
        default: return applyOp(op, args, result) == TapeStatus::Ok;
        }
        if (!std::isfinite(r)) return false;
        result = r;
        return true;
    }

    bool binary(std::int32_t op) {
        if (stack_.size() < 2) return false;
        const std::size_t ia = stack_.size() - 2, ib = stack_.size() - 1;
        const bool ca = constant(ia), cb = constant(ib);
        if (ia == 0 && (op == code::PLUS || op == code::MINUS)) {
            // What is added to the sum, for the join of a long row's parts.
            const double added = (op == code::PLUS ? 1.0 : -1.0) * stack_[ib].c;
            addedAbs_ += std::fabs(stack_[ib].value);
            if (added != 0.0) zeroAddends_ = false;
            if (!std::signbit(added)) negativeZeroAddends_ = false;
        }
        // The sum of the parts before this one may only have terms added to it.
        if (continued_ && ia == 0 && ((op != code::PLUS && op != code::MINUS) || cb)) return false;
        const double args[2] = {stack_[ia].value, stack_[ib].value};
        double value = 0.0;
        if (!valueOf(op, args, value)) return false;
        if (ca && cb) {
            // Both constants: the value folded as the general analysis folds it.
            stack_.pop_back();
            stack_.back().c = value;
            stack_.back().value = value;
            return true;
        }
        switch (op) {
        case code::PLUS:
        case code::MINUS: {
            const double sign = op == code::PLUS ? 1.0 : -1.0;
            if (op == code::MINUS) negateTerms(ib);
            const double cb2 = stack_[ib].c;
            stack_.pop_back();
            stack_.back().c += sign * cb2;
            break;
        }
        case code::MULTIPLY:
            if (ca) {
                const double f = stack_[ia].c;
                stack_[ib].begin = stack_[ia].begin;
                stack_[ia] = stack_[ib];
                stack_.pop_back();
                scale(ia, f);
            } else if (cb) {
                const double f = stack_[ib].c;
                stack_.pop_back();
                scale(ia, f);
            } else {
                return false;
            }
            break;
        case code::DIVIDE:
            if (!cb || stack_[ib].c == 0.0) return false;
            {
                const double f = 1.0 / stack_[ib].c;
                stack_.pop_back();
                scale(ia, f);
            }
            break;
        default:
            return false;
        }
        stack_.back().value = value;
        return true;
    }
    // A term (its constant part c, its value at the point) pushed and added at once to the
    // entry below it: the stack, the terms and the join's record end as binary(PLUS) leaves
    // them.
    bool addTerm(std::int32_t column, double coef, double c, double value) {
        const std::size_t ia = stack_.size() - 1;
        if (ia == 0) {
            const double added = 1.0 * c;
            addedAbs_ += std::fabs(value);
            if (added != 0.0) zeroAddends_ = false;
            if (!std::signbit(added)) negativeZeroAddends_ = false;
        }
        const double sum = stack_[ia].value + value;
        if (!std::isfinite(sum)) return false;
        terms_.push_back({column, coef});
        stack_[ia].c += 1.0 * c;
        stack_[ia].value = sum;
        return true;
    }
    // The terms of a subtracted value enter the sum as -1 times themselves.
    void negateTerms(std::size_t k) {
        for (std::size_t t = stack_[k].begin; t < end(k); ++t) terms_[t].coef = -1.0 * terms_[t].coef;
    }

    std::vector<LinearTerm> terms_;
    std::vector<Entry> stack_;
    bool continued_ = false;
    double addedAbs_ = 0;
    bool zeroAddends_ = true, negativeZeroAddends_ = true;
};

// The kinds of instruction the cut walk knows, with the operand words each takes.
enum class CutOp { Other, Skip, Push, Binary, Sum };

CutOp cutOp(std::int32_t c, std::size_t& operands) {
    operands = 0;
    switch (c) {
    case code::MARKER: operands = 1; return CutOp::Skip;
    case code::NOOP:
    case code::POSATE:
    case code::NEGATE: return CutOp::Skip;
    case code::PUSHNUM:
    case code::PUSHNUM2:
    case code::PUSHVAR:
    case code::PUSHVAR2: operands = 1; return CutOp::Push;
    case code::PLUS:
    case code::MINUS: return CutOp::Sum;
    case code::MULTIPLY:
    case code::DIVIDE: return CutOp::Binary;
    default: return CutOp::Other;
    }
}

// The walk over [from, to) of a list from an instruction start: the start of the first
// instruction at or after `to`, the change of depth, and the least depth before an
// operation, both counted from the depth at `from`. Not valid when an instruction is not
// one the walk knows or runs past the list's end.
struct CutWalk {
    bool valid = false;
    std::size_t end = 0;
    std::int64_t delta = 0;
    std::int64_t leastBeforeOp = INT64_MAX;
};

CutWalk walkForCuts(std::span<const std::int32_t> code, std::size_t from, std::size_t to) {
    CutWalk w;
    std::int64_t depth = 0;
    std::size_t i = from;
    while (i < to) {
        std::size_t n = 0;
        const CutOp op = cutOp(code[i], n);
        if (op == CutOp::Other) return w;
        if (op == CutOp::Binary || op == CutOp::Sum) {
            w.leastBeforeOp = std::min(w.leastBeforeOp, depth);
            --depth;
        } else if (op == CutOp::Push) {
            ++depth;
        }
        if (i + 1 + n > code.size()) return w;
        i += 1 + n;
    }
    w.valid = true;
    w.end = i;
    w.delta = depth;
    return w;
}

// Where a long sum of linear terms may be cut: instruction starts at which the sum so far
// is the only entry on the stack, about `parts` apart. Empty when the list holds another
// operation than those the fast analysis knows, or is not long enough.
//
// The list is walked in pieces side by side. A piece's first instruction starts at its
// first word or the next (no instruction has more than two), so each piece is walked from
// both; the walks are then chained from the list's start, which settles each piece's start
// and depth, and a second walk of each piece from there finds its cuts.
std::vector<std::size_t> sumCuts(std::span<const std::int32_t> code, std::size_t parts) {
    std::vector<std::size_t> cuts;
    if (parts < 2 || code.size() < parts) return cuts;
    const std::size_t size = code.size(), step = size / parts;
    const auto threads = static_cast<std::size_t>(std::max(1, omp_get_max_threads()));
    if (threads == 1) {
        // One walk that checks and cuts at once, to the same places.
        std::int64_t depth = 0;
        std::size_t i = 0, target = 1;
        while (i < size) {
            std::size_t operands = 0;
            const CutOp op = cutOp(code[i], operands);
            if (op == CutOp::Other) return {};
            if (op == CutOp::Binary || op == CutOp::Sum) {
                if (depth < 2) return {};
                --depth;
            } else if (op == CutOp::Push) {
                ++depth;
            }
            if (i + 1 + operands > size) return {};
            i += 1 + operands;
            if (op != CutOp::Sum || depth != 1 || i >= size || target >= parts || target * step > i) continue;
            cuts.push_back(i);
            while (target < parts && target * step <= i) ++target;
        }
        return cuts;
    }
    const std::size_t npieces = std::min<std::size_t>(4 * threads, std::max<std::size_t>(1, size >> 14));
    const std::size_t length = (size + npieces - 1) / npieces;
    const auto pieceStart = [&](std::size_t k) { return std::min(size, k * length); };
    std::vector<std::array<CutWalk, 2>> walks(npieces);
    const auto n = static_cast<std::int64_t>(npieces);
#pragma omp parallel for schedule(static) if (npieces > 1)
    for (std::int64_t k = 0; k < n; ++k) {
        const auto u = static_cast<std::size_t>(k);
        const std::size_t from = pieceStart(u), to = pieceStart(u + 1);
        walks[u][0] = walkForCuts(code, from, to);
        if (u > 0 && from + 1 <= to) walks[u][1] = walkForCuts(code, from + 1, to);
    }
    std::vector<std::size_t> start(npieces);
    std::vector<std::int64_t> depthAt(npieces);
    std::size_t at = 0;
    std::int64_t depth = 0;
    for (std::size_t u = 0; u < npieces; ++u) {
        const std::size_t offset = at - pieceStart(u);
        if (offset > 1) return {};
        const CutWalk& w = walks[u][offset];
        // Past the list's end, or with an operation on fewer than two entries.
        if (!w.valid || (w.leastBeforeOp != INT64_MAX && depth + w.leastBeforeOp < 2)) return {};
        start[u] = at;
        depthAt[u] = depth;
        depth += w.delta;
        at = w.end;
    }
    // The cuts: the first place at or after each multiple of the step where a sum leaves
    // the sum so far alone on the stack.
    constexpr std::size_t none = SIZE_MAX;
    std::vector<std::size_t> cutFor(parts - 1, none), firstIn(npieces, none);
#pragma omp parallel for schedule(static) if (npieces > 1)
    for (std::int64_t k = 0; k < n; ++k) {
        const auto u = static_cast<std::size_t>(k);
        const std::size_t to = u + 1 < npieces ? start[u + 1] : size;
        std::size_t target = std::max<std::size_t>(1, (start[u] + step - 1) / step);
        std::int64_t d = depthAt[u];
        std::size_t i = start[u];
        while (i < to) {
            std::size_t operands = 0;
            const CutOp op = cutOp(code[i], operands);
            d += op == CutOp::Push ? 1 : (op == CutOp::Binary || op == CutOp::Sum ? -1 : 0);
            i += 1 + operands;
            if (op != CutOp::Sum || d != 1 || i >= size) continue;
            if (firstIn[u] == none) firstIn[u] = i;
            for (; target < parts && target * step <= i && target * step < to; ++target) cutFor[target - 1] = i;
        }
    }
    // A multiple with no place after it in its own piece takes the next piece's first.
    for (std::size_t t = 1; t < parts; ++t) {
        std::size_t c = cutFor[t - 1];
        if (c == none) {
            // The piece that holds the multiple, by where its walk began.
            const std::size_t owner =
                static_cast<std::size_t>(std::upper_bound(start.begin(), start.end(), t * step) - start.begin()) - 1;
            for (std::size_t u = owner + 1; u < npieces && c == none; ++u) c = firstIn[u];
        }
        if (c != none && (cuts.empty() || cuts.back() < c)) cuts.push_back(c);
    }
    return cuts;
}

// A long objective analysed in parts on the model's threads; false when it is not of that plain
// kind or the parts cannot stand for one pass (the caller then analyses it whole).
bool analyseLongSum(std::span<const std::int32_t> code, std::span<const std::size_t> cuts,
                    std::span<const double> numbers, std::span<const double> point,
                    RowAnalysis& out) {
    if (cuts.empty()) return false;
    std::vector<AffineRow::Part> parts(cuts.size() + 1);
    const auto nparts = static_cast<std::int32_t>(parts.size());
    std::int32_t ok = 1;
#pragma omp parallel for schedule(dynamic, 1) reduction(min : ok)
    for (std::int32_t k = 0; k < nparts; ++k) {
        const std::size_t from = k == 0 ? 0 : cuts[static_cast<std::size_t>(k) - 1];
        const std::size_t to = k + 1 < nparts ? cuts[static_cast<std::size_t>(k)] : code.size();
        AffineRow row;
        try {
            if (!row.analysePart(code.subspan(from, to - from), numbers, point, k > 0,
                                 parts[static_cast<std::size_t>(k)]))
                ok = 0;
        } catch (...) {
            ok = 0;
        }
    }
    return ok != 0 && AffineRow::join(parts, out);
}

// The start moved off each finite bound by a hundredth of the bound's size (at least of
// 1) or of the range, so that a row undefined on a bound (1/y at y = 0) is seen where the
// nonlinear solvers begin.
std::vector<double> interiorPoint(const ModelStore& store, std::span<const double> point) {
    std::vector<double> x(point.begin(), point.end());
    for (std::size_t j = 0; j < x.size() && j < store.lower.size(); ++j) {
        const double lo = store.lower[j], hi = store.upper[j];
        const bool hasLo = !isInfinite(lo), hasHi = !isInfinite(hi);
        if (hasLo && hasHi && !(hi > lo)) continue;
        const double range = hasLo && hasHi ? 0.01 * (hi - lo) : HUGE_VAL;
        if (hasLo) x[j] = std::max(x[j], lo + std::min(0.01 * std::max(1.0, std::fabs(lo)), range));
        if (hasHi) x[j] = std::min(x[j], hi - std::min(0.01 * std::max(1.0, std::fabs(hi)), range));
    }
    return x;
}

// That point, worked out when a row first needs it (rows of a large model seldom do), once
// for all the threads.
class InteriorPoint {
public:
    InteriorPoint(const ModelStore& store, std::span<const double> point)
        : store_(store), point_(point) {}
    std::span<const double> get() {
        std::call_once(once_, [this] { x_ = interiorPoint(store_, point_); });
        return x_;
    }

private:
    const ModelStore& store_;
    std::span<const double> point_;
    std::once_flag once_;
    std::vector<double> x_;
};

// A row without a value at the start point is still loaded when it has one at the
// interior point (none: not tried).
std::int32_t analyseAny(AffineRow& fast, std::span<const std::int32_t> code,
                        std::span<const double> numbers, std::span<const double> point,
                        RowAnalysis& out, InteriorPoint* interior = nullptr) {
    if (fast.analyse(code, numbers, point, out)) return ZS_OK;
    const std::int32_t rc = analyseRow(code, numbers, point, out);
    if ((rc != ZS_ERR_NUMERIC && rc != ZS_ERR_ROW_NOT_FINITE) || interior == nullptr) return rc;
    const std::span<const double> x = interior->get();
    if (x.empty()) return rc;
    return analyseRow(code, numbers, x, out) == ZS_OK ? ZS_OK : rc;
}

// Analyses a row at the point; on a numeric failure records the row for ZSgetErrorRowIndex.
std::int32_t analyse(Model& model, Row& row, std::span<const std::int32_t> code,
                     std::span<const double> point, std::int32_t index) {
    AffineRow fast;
    std::int32_t rc = analyseAny(fast, code, model.store.numbers, point, row.analysis);
    if (rc == ZS_ERR_NUMERIC || rc == ZS_ERR_ROW_NOT_FINITE) {
        model.errorRow = index;
        model.hasErrorRow = true;
    }
    return rc;
}

// A row ZS_OP_POSD n t (column i j) x t: the symmetric n x n matrix of the columns is
// positive semi-definite. The row itself stays, with the value 0, so that row counts and
// indexes are those the caller loaded.
std::int32_t loadSemidefinite(ModelStore& store, std::int32_t index,
                              std::span<const std::int32_t> list) {
    if (list.size() < 3) return ZS_ERR_MALFORMED_INSTRUCTIONS;
    const std::int32_t n = list[1], t = list[2];
    if (n < 1 || t < 0 || list.size() != 3 + 3 * static_cast<std::size_t>(t))
        return ZS_ERR_MALFORMED_INSTRUCTIONS;
    SemidefiniteBlock block;
    block.row = index;
    block.size = n;
    for (std::int32_t k = 0; k < t; ++k) {
        const std::size_t w = 3 + 3 * static_cast<std::size_t>(k);
        std::int32_t col = list[w], i = list[w + 1], j = list[w + 2];
        if (col < 0 || col >= store.numColumns() || i < 0 || j < 0 || i >= n || j >= n)
            return ZS_ERR_MALFORMED_INSTRUCTIONS;
        if (i < j) std::swap(i, j);
        block.entries.push_back({col, i, j});
    }
    Row& row = store.rows[static_cast<std::size_t>(index)];
    row.semidefinite = true;
    row.analysis = RowAnalysis{};
    row.analysis.columnsAreLinear = true;
    row.code.assign(list);
    store.semidefinite.push_back(std::move(block));
    return ZS_OK;
}

// True when the rows' lists follow one another in row order without overlap, and the
// objective's list (empty: none) lies before the first or after the last.
bool listsInOrder(std::span<const std::span<const std::int32_t>> lists,
                  std::span<const std::int32_t> objective) {
    for (std::size_t i = 0; i + 1 < lists.size(); ++i)
        if (lists[i].data() + lists[i].size() > lists[i + 1].data()) return false;
    if (objective.empty() || lists.empty()) return true;
    return objective.data() + objective.size() <= lists.front().data() ||
           objective.data() >= lists.back().data() + lists.back().size();
}

// Consecutive rows in pieces of about a sixteenth of a thread's share of the words, each
// of at most 4096 rows (a row costs a little beyond its words): the first row of every
// piece, then the row count.
std::vector<std::int32_t> rowPieces(std::span<const std::span<const std::int32_t>> lists,
                                    std::int32_t threads) {
    constexpr std::size_t kRowCost = 16, kMostRows = 4096;
    std::size_t total = 0;
    for (const auto& list : lists) total += list.size() + kRowCost;
    const std::size_t share = std::max<std::size_t>(1, total / (16 * static_cast<std::size_t>(threads)));
    std::vector<std::int32_t> starts{0};
    std::size_t held = 0;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        held += lists[i].size() + kRowCost;
        if (held >= share || i + 1 - static_cast<std::size_t>(starts.back()) >= kMostRows) {
            starts.push_back(static_cast<std::int32_t>(i + 1));
            held = 0;
        }
    }
    if (static_cast<std::size_t>(starts.back()) != lists.size())
        starts.push_back(static_cast<std::int32_t>(lists.size()));
    return starts;
}

void resetModel(Model& model) {
    model.store = ModelStore{};
    model.rowWiseOpen = false;
    model.rowWiseExpectedRows = 0;
    model.rowWisePoint = {};
    model.hasErrorRow = false;
    model.errorRow = -1;
    model.hasValueFault = false;
    clearSolution(model);
}

std::int32_t loadNlpCode(Model& model, std::int32_t ncons, std::int32_t nobjs,
                         std::int32_t nvars, std::int32_t nnums, const std::int32_t* objsense,
                         const char* contype, const char* vartype, const std::int32_t* code,
                         std::int32_t lsize, const std::int32_t* varindex, const double* numval,
                         const double* varval, const std::int32_t* objsbegin,
                         const std::int32_t* objslength, const std::int32_t* conbegin,
                         const std::int32_t* conlength, const double* lwrbnd,
                         const double* uprbnd, bool release) {
    if (ncons < 0 || nvars < 0 || nnums < 0 || lsize < 0 || nobjs < 0 || nobjs > 1)
        return ZS_ERR_INVALID_ARGUMENT;
    if ((lsize > 0 && !code) || (nnums > 0 && !numval) ||
        (ncons > 0 && (!contype || !conbegin || !conlength)) ||
        (nobjs > 0 && (!objsense || !objsbegin || !objslength)))
        return ZS_ERR_INVALID_ARGUMENT;

    resetModel(model);
    ModelStore& store = model.store;
    const auto words = view(code, lsize);
    auto slice = [&](std::int32_t begin, std::int32_t length, std::span<const std::int32_t>& out) {
        if (begin < 0 || length < 0 || begin > lsize || length > lsize - begin) return false;
        out = words.subspan(static_cast<std::size_t>(begin), static_cast<std::size_t>(length));
        return true;
    };

    // Each row is analysed from the caller's words and keeps them packed. Types and lists
    // are taken on the model's threads for a very large model; the first faulty row in row
    // order decides the answer.
    const bool manyRows = ncons > (1 << 17);
    // The objective's words are packed beside its analysis: in a large model it is often
    // the longest row by far.
    const bool parallel = lsize > (1 << 17) && ncons > 0;
    const auto threads = static_cast<std::size_t>(std::max(1, omp_get_max_threads()));
    std::vector<std::span<const std::int32_t>> lists;
    const auto takeRow = [&](std::int32_t i) {
        Row& row = store.rows[static_cast<std::size_t>(i)];
        row.type = contype[i];
        if (!validRowType(row.type)) return ZS_ERR_INVALID_CONSTRAINT_TYPE;
        if (!slice(conbegin[i], conlength[i], lists[static_cast<std::size_t>(i)]))
            return ZS_ERR_INVALID_ARGUMENT;
        return ZS_OK;
    };
    std::int32_t firstBadRow = ncons, semidefiniteRows = 0;
    const auto takeRows = [&](std::int32_t i, std::int32_t& firstBad, std::int32_t& semidefinite) {
        if (takeRow(i) != ZS_OK) firstBad = std::min(firstBad, i);
        else if (const auto& l = lists[static_cast<std::size_t>(i)]; !l.empty() && l[0] == ZS_OP_POSD) ++semidefinite;
    };
    // The row records' room is reserved after the columns' and the constants' and backed
    // with theirs; the records are made on a thread of their own beside the columns.
    const auto reserveRows = [&] {
        store.rows.reserve(static_cast<std::size_t>(ncons));
        lists.reserve(static_cast<std::size_t>(ncons));
        return std::array<std::span<std::byte>, 2>{roomOf(store.rows), roomOf(lists)};
    };
    const std::size_t rowBytes = static_cast<std::size_t>(ncons) * (sizeof(Row) + sizeof(lists[0]));
    const auto makeRows = [&] {
        store.rows.resize(static_cast<std::size_t>(ncons));
        lists.resize(static_cast<std::size_t>(ncons));
        for (std::int32_t i = 0; i < ncons && !manyRows; ++i) takeRows(i, firstBadRow, semidefiniteRows);
    };
    (void)varindex;  // its length is the caller's business; the lists say which columns occur
    bool startMoved = false;
    if (std::int32_t rc = takeColumns(store, nvars, {vartype, varval, lwrbnd, uprbnd},
                                      view(numval, nnums), release, startMoved, rowBytes, reserveRows,
                                      makeRows))
        return rc;
    if (manyRows) {
#pragma omp parallel for schedule(static) reduction(min : firstBadRow) reduction(+ : semidefiniteRows)
        for (std::int32_t i = 0; i < ncons; ++i) takeRows(i, firstBadRow, semidefiniteRows);
    }
    if (firstBadRow < ncons) return takeRow(firstBadRow);
    std::span<const std::int32_t> objectiveList;
    if (nobjs == 1) {
        if (objsense[0] != ZS_MIN && objsense[0] != ZS_MAX) return ZS_ERR_INVALID_ARGUMENT;
        store.hasObjective = true;
        store.objSense = objsense[0];
        if (!slice(objsbegin[0], objslength[0], objectiveList)) return ZS_ERR_INVALID_ARGUMENT;
    }

    // The point is the loaded start, unless a value of it must first be moved into its
    // bounds (or was not given): then a copy that is.
    std::vector<double> moved;
    std::span<const double> point = store.start;
    if (startMoved) {
        moved = store.startPoint();
        point = moved;
    }
    InteriorPoint interior(store, point);
    for (std::int32_t i = 0; i < ncons && semidefiniteRows > 0; ++i) {
        const auto u = static_cast<std::size_t>(i);
        if (lists[u].empty() || lists[u][0] != ZS_OP_POSD) continue;
        if (std::int32_t rc = loadSemidefinite(store, i, lists[u])) return rc;
    }
    // Rows and the objective are independent: large models are analysed on the model's threads
    // (the objective, often the longest row, beside the others), and the objective's
    // failure, then the first failing row in row order, is the one reported.
    const auto guarded = [&](AffineRow& fast, Row& row, std::span<const std::int32_t> list,
                             bool keepWords) {
        try {
            const std::int32_t rc = analyseAny(fast, list, store.numbers, point, row.analysis, &interior);
            if (rc == ZS_OK && keepWords) row.code.assign(list);
            return rc;
        } catch (const std::bad_alloc&) {
            return ZS_ERR_NO_MEMORY;
        } catch (...) {
            return ZS_ERR_SOLVER_FAILURE;
        }
    };
    std::int32_t objectiveResult = ZS_OK, objectivePacked = ZS_OK;
    std::vector<std::int32_t> results(static_cast<std::size_t>(ncons), ZS_OK);
    // A long objective that is a plain sum is analysed and packed in parts on all
    // threads first.
    bool objectiveDone = false, objectiveKept = false;
    if (parallel && store.hasObjective && objectiveList.size() >= (std::size_t{1} << 18)) {
        try {
            const std::vector<std::size_t> cuts = sumCuts(objectiveList, 4 * threads);
            objectiveDone = analyseLongSum(objectiveList, cuts, store.numbers, point,
                                           store.objective.analysis);
            if (objectiveDone) {
                store.objective.code.assign(objectiveList, cuts);
                objectiveKept = true;
            }
        } catch (...) {
            objectiveDone = objectiveKept = false;
        }
    }
    // Lists that lie one after another, the objective's before or after them all, are
    // given back batch by batch, each once its last row is analysed.
    const bool releaseRows = release && ncons > 0 && listsInOrder(lists, objectiveList);
    // The rows go out in pieces of about equal words rather than of equal rows: a few long
    // rows after many short ones would otherwise fall to one thread.
    const std::vector<std::int32_t> pieces =
        rowPieces(lists, parallel ? std::max(1, omp_get_max_threads()) : 1);
    const auto npieces = static_cast<std::int32_t>(pieces.size()) - 1;
    // Pieces that follow one another are given back together, once the last of them is
    // done: each release stops every thread of the process for a moment.
    constexpr std::size_t kReleaseBytes = std::size_t{1} << 20;
    std::vector<std::int32_t> batchOf(releaseRows ? static_cast<std::size_t>(npieces) : 0);
    std::vector<std::int32_t> batchStart;  // first piece of each batch, then npieces
    if (releaseRows) {
        std::size_t bytes = kReleaseBytes;
        for (std::int32_t k = 0; k < npieces; ++k) {
            if (bytes >= kReleaseBytes) {
                batchStart.push_back(k);
                bytes = 0;
            }
            batchOf[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(batchStart.size()) - 1;
            const auto first = static_cast<std::size_t>(pieces[static_cast<std::size_t>(k)]);
            const auto last = static_cast<std::size_t>(pieces[static_cast<std::size_t>(k) + 1]) - 1;
            bytes += sizeof(std::int32_t) *
                     static_cast<std::size_t>(lists[last].data() + lists[last].size() - lists[first].data());
        }
        batchStart.push_back(npieces);
    }
    std::vector<std::atomic<std::int32_t>> batchLeft(batchStart.empty() ? 0 : batchStart.size() - 1);
    for (std::size_t b = 0; b < batchLeft.size(); ++b) batchLeft[b].store(batchStart[b + 1] - batchStart[b]);
    const auto pieceDone = [&](std::int32_t k) {
        if (!releaseRows) return;
        const auto b = static_cast<std::size_t>(batchOf[static_cast<std::size_t>(k)]);
        if (batchLeft[b].fetch_sub(1) != 1) return;
        const auto first = static_cast<std::size_t>(pieces[static_cast<std::size_t>(batchStart[b])]);
        const auto last = static_cast<std::size_t>(pieces[static_cast<std::size_t>(batchStart[b + 1])]) - 1;
        const std::int32_t* from = lists[first].data();
        const std::int32_t* to = lists[last].data() + lists[last].size();
        releasePages(const_cast<std::int32_t*>(from), sizeof(std::int32_t) * static_cast<std::size_t>(to - from));
    };
#pragma omp parallel if (parallel)
    {
        AffineRow fast;
        // A kept objective's words are given back by one thread while the others start on
        // the rows.
#pragma omp single nowait
        if (releaseRows && objectiveKept)
            releasePages(const_cast<std::int32_t*>(objectiveList.data()), objectiveList.size_bytes());
#pragma omp single nowait
        if (store.hasObjective && !objectiveDone)
            objectiveResult = guarded(fast, store.objective, objectiveList, !parallel);
#pragma omp single nowait
        if (store.hasObjective && parallel && !objectiveKept) {
            try {
                store.objective.code.assign(objectiveList);
            } catch (...) {
                objectivePacked = ZS_ERR_NO_MEMORY;
            }
        }
#pragma omp for schedule(dynamic, 1)
        for (std::int32_t k = 0; k < npieces; ++k) {
            for (std::int32_t i = pieces[static_cast<std::size_t>(k)]; i < pieces[static_cast<std::size_t>(k) + 1]; ++i) {
                const auto u = static_cast<std::size_t>(i);
                if (!store.rows[u].semidefinite)
                    results[u] = guarded(fast, store.rows[u], lists[u], true);
            }
            pieceDone(k);
        }
    }
    if (objectiveResult == ZS_OK) objectiveResult = objectivePacked;
    if (objectiveResult != ZS_OK) {
        if (objectiveResult == ZS_ERR_NUMERIC || objectiveResult == ZS_ERR_ROW_NOT_FINITE) {
            model.errorRow = -1;
            model.hasErrorRow = true;
        }
        return objectiveResult;
    }
    for (std::int32_t i = 0; i < ncons; ++i) {
        const std::int32_t rc = results[static_cast<std::size_t>(i)];
        if (rc == ZS_OK) continue;
        if (rc == ZS_ERR_NUMERIC || rc == ZS_ERR_ROW_NOT_FINITE) {
            model.errorRow = i;
            model.hasErrorRow = true;
        }
        return rc;
    }
    return finishLoad(model);
}

// Analyses a row of the row-wise load, which takes affine rows only.
std::int32_t addRowWise(Model& model, Row& row, std::int32_t nwords, const std::int32_t* code,
                        std::int32_t index) {
    if (nwords < 0 || (nwords > 0 && !code)) return ZS_ERR_INVALID_ARGUMENT;
    const std::span<const std::int32_t> list = view(code, nwords);
    if (std::int32_t rc = analyse(model, row, list, model.rowWisePoint, index)) return rc;
    if (!row.isAffine()) return ZS_ERR_NONLINEAR_IN_LINEAR_LOAD;
    row.code.assign(list);
    return ZS_OK;
}

}  // namespace

namespace {
// The plain and the MIP start points are loaded alike, whole or in part.
using StartVector = std::vector<double> ModelStore::*;

int32_t loadStart(ZSmodel handle, StartVector which, const double* values) {
    return withModel(handle, [&](Model& model) {
        if (!values) return ZS_ERR_INVALID_ARGUMENT;
        auto& start = model.store.*which;
        start.resize(model.store.lower.size(), ModelStore::notGiven);
        std::copy(values, values + start.size(), start.begin());
        return ZS_OK;
    });
}

int32_t loadStartPartial(ZSmodel handle, StartVector which, int32_t count, const int32_t* indexes,
                         const double* values) {
    return withModel(handle, [&](Model& model) {
        if (count < 0 || (count > 0 && (!indexes || !values))) return ZS_ERR_INVALID_ARGUMENT;
        auto& start = model.store.*which;
        for (std::int32_t k = 0; k < count; ++k)
            if (indexes[k] < 0 || indexes[k] >= model.store.numColumns())
                return ZS_ERR_INVALID_INDEX;
        start.resize(model.store.lower.size(), ModelStore::notGiven);
        for (std::int32_t k = 0; k < count; ++k)
            start[static_cast<std::size_t>(indexes[k])] = values[k];
        return ZS_OK;
    });
}
}  // namespace

namespace {

std::int32_t loadNlpCodeOnce(ZSmodel handle, std::int32_t ncons, std::int32_t nobjs,
                             std::int32_t nvars, std::int32_t nnums, const std::int32_t* objsense,
                             const char* contype, const char* vartype, const std::int32_t* code,
                             std::int32_t lsize, const std::int32_t* varindex,
                             const double* numval, const double* varval,
                             const std::int32_t* objsbegin, const std::int32_t* objslength,
                             const std::int32_t* conbegin, const std::int32_t* conlength,
                             const double* lwrbnd, const double* uprbnd, bool release) {
    return withModel(handle, [&](Model& model) {
        std::int32_t rc = loadNlpCode(model, ncons, nobjs, nvars, nnums, objsense, contype,
                                      vartype, code, lsize, varindex, numval, varval,
                                      objsbegin, objslength, conbegin, conlength, lwrbnd,
                                      uprbnd, release);
        if (rc != ZS_OK) {
            // A failed load leaves no model, only the row that failed.
            const bool hadRow = model.hasErrorRow, hadFault = model.hasValueFault;
            const std::int32_t row = model.errorRow;
            ValueFault fault = std::move(model.valueFault);
            resetModel(model);
            model.hasErrorRow = hadRow;
            model.errorRow = row;
            model.hasValueFault = hadFault;
            model.valueFault = std::move(fault);
        }
        return rc;
    });
}

}  // namespace

extern "C" {

int32_t ZSloadNLPCode(ZSmodel handle, int32_t ncons, int32_t nobjs, int32_t nvars,
                      int32_t nnums, const int32_t* objsense, const char* contype,
                      const char* vartype, const int32_t* code, int32_t lsize,
                      const int32_t* varindex, const double* numval, const double* varval,
                      const int32_t* objsbegin, const int32_t* objslength,
                      const int32_t* conbegin, const int32_t* conlength, const double* lwrbnd,
                      const double* uprbnd) {
    return loadNlpCodeOnce(handle, ncons, nobjs, nvars, nnums, objsense, contype, vartype, code,
                           lsize, varindex, numval, varval, objsbegin, objslength, conbegin,
                           conlength, lwrbnd, uprbnd, false);
}

int32_t ZSloadNLPCodeReleasing(ZSmodel handle, int32_t ncons, int32_t nobjs, int32_t nvars,
                               int32_t nnums, const int32_t* objsense, const char* contype,
                               char* vartype, int32_t* code, int32_t lsize,
                               const int32_t* varindex, double* numval, const double* varval,
                               const int32_t* objsbegin, const int32_t* objslength,
                               const int32_t* conbegin, const int32_t* conlength, double* lwrbnd,
                               double* uprbnd) {
    return loadNlpCodeOnce(handle, ncons, nobjs, nvars, nnums, objsense, contype, vartype, code,
                           lsize, varindex, numval, varval, objsbegin, objslength, conbegin,
                           conlength, lwrbnd, uprbnd, true);
}

int32_t ZSloadLPInstRowWise(ZSmodel handle, int32_t ncons, int32_t nobjs, int32_t nvars,
                            const char* vartype, const double* start, const int32_t* priority,
                            const double* lwrbnd, const double* uprbnd) {
    return withModel(handle, [&](Model& model) {
        if (ncons < 0 || nvars < 0 || nobjs < 0 || nobjs > 1) return ZS_ERR_INVALID_ARGUMENT;
        resetModel(model);
        std::int32_t rc = setColumns(model.store, nvars, vartype, start, lwrbnd, uprbnd);
        if (rc == ZS_OK && priority)
            model.store.priority.assign(priority, priority + nvars);
        if (rc != ZS_OK) {
            resetModel(model);
            return rc;
        }
        model.store.rows.reserve(static_cast<std::size_t>(ncons));
        model.rowWisePoint = model.store.startPoint();
        model.rowWiseOpen = true;
        model.rowWiseExpectedRows = ncons;
        return ZS_OK;
    });
}

int32_t ZSaddLRWNumbers(ZSmodel handle, int32_t count, const double* numbers, int32_t flags) {
    return withModel(handle, [&](Model& model) {
        if (!model.rowWiseOpen) return ZS_ERR_NOT_LOADED;
        if (count < 0 || (count > 0 && !numbers) || flags != 0) return ZS_ERR_INVALID_ARGUMENT;
        model.store.numbers.insert(model.store.numbers.end(), numbers, numbers + count);
        return ZS_OK;
    });
}

int32_t ZSaddLRWobjective(ZSmodel handle, int32_t sense, int32_t nwords, const int32_t* code,
                          int32_t* rowIndex) {
    return withModel(handle, [&](Model& model) {
        if (!model.rowWiseOpen) return ZS_ERR_NOT_LOADED;
        if (sense != ZS_MIN && sense != ZS_MAX) return ZS_ERR_INVALID_ARGUMENT;
        if (model.store.hasObjective) return ZS_ERR_ALREADY_LOADED;
        Row row;
        if (std::int32_t rc = addRowWise(model, row, nwords, code, -1)) return rc;
        model.store.objective = std::move(row);
        model.store.objSense = sense;
        model.store.hasObjective = true;
        if (rowIndex) *rowIndex = -1;
        return ZS_OK;
    });
}

int32_t ZSaddLRWconstraint(ZSmodel handle, char type, int32_t nwords, const int32_t* code,
                           int32_t* rowIndex) {
    return withModel(handle, [&](Model& model) {
        if (!model.rowWiseOpen) return ZS_ERR_NOT_LOADED;
        if (!validRowType(type)) return ZS_ERR_INVALID_CONSTRAINT_TYPE;
        if (model.store.numRows() >= model.rowWiseExpectedRows) return ZS_ERR_INVALID_INDEX;
        const std::int32_t index = model.store.numRows();
        Row row;
        row.type = type;
        if (std::int32_t rc = addRowWise(model, row, nwords, code, index)) return rc;
        model.store.rows.push_back(std::move(row));
        if (rowIndex) *rowIndex = index;
        return ZS_OK;
    });
}

int32_t ZSbuildLRWModel(ZSmodel handle) {
    return withModel(handle, [&](Model& model) {
        if (!model.rowWiseOpen) return ZS_ERR_NOT_LOADED;
        if (model.store.numRows() != model.rowWiseExpectedRows) return ZS_ERR_INVALID_ARGUMENT;
        model.rowWiseOpen = false;
        model.rowWisePoint = {};
        clearSolution(model);
        return finishLoad(model);
    });
}

int32_t ZSloadNameData(ZSmodel handle, const char* title, const char* objName,
                       const char* rhsName, const char* rngName, const char* bndName,
                       const char* const* conNames, const char* const* varNames,
                       const char* const* coneNames) {
    (void)coneNames;  // the library holds no cones
    return withModel(handle, [&](Model& model) {
        ModelStore& s = model.store;
        if (title) s.title = title;
        if (objName) s.objName = objName;
        if (rhsName) s.rhsName = rhsName;
        if (rngName) s.rangeName = rngName;
        if (bndName) s.boundName = bndName;
        if (conNames)
            for (std::int32_t i = 0; i < s.numRows(); ++i)
                s.rows[static_cast<std::size_t>(i)].name = conNames[i] ? conNames[i] : "";
        if (varNames) {
            for (std::int32_t j = 0; j < s.numColumns(); ++j) {
                if (varNames[j] && varNames[j][0] != '\0')
                    s.setColumnName(j, varNames[j]);
                else if (static_cast<std::size_t>(j) < s.colNames.size())
                    s.colNames[static_cast<std::size_t>(j)].clear();
            }
        }
        return ZS_OK;
    });
}

int32_t ZSloadSETSData(ZSmodel handle, int32_t nsets, const char* types, const int32_t* cards,
                       const int32_t* begins, const int32_t* counts, const int32_t* indexes,
                       const double* weights) {
    return withModel(handle, [&](Model& model) {
        ModelStore& s = model.store;
        if (nsets < 0 || (nsets > 0 && (!types || !begins || !counts || !indexes)))
            return ZS_ERR_INVALID_ARGUMENT;
        std::vector<SpecialSet> sets(static_cast<std::size_t>(nsets));
        for (std::int32_t k = 0; k < nsets; ++k) {
            SpecialSet& set = sets[static_cast<std::size_t>(k)];
            set.type = static_cast<char>(std::toupper(static_cast<unsigned char>(types[k])));
            if (set.type != ZS_SET_SOS1 && set.type != ZS_SET_SOS2 && set.type != ZS_SET_SOS3 &&
                set.type != ZS_SET_CARD)
                return ZS_ERR_INVALID_ARGUMENT;
            set.cardinality = cards ? cards[k] : 0;
            if (begins[k] < 0 || counts[k] < 0) return ZS_ERR_INVALID_ARGUMENT;
            for (std::int32_t m = 0; m < counts[k]; ++m) {
                const std::int32_t at = begins[k] + m;
                const std::int32_t col = indexes[at];
                if (col < 0 || col >= s.numColumns()) return ZS_ERR_INVALID_INDEX;
                set.members.push_back(col);
                set.weights.push_back(weights ? weights[at] : static_cast<double>(m + 1));
            }
        }
        s.sets.insert(s.sets.end(), sets.begin(), sets.end());
        clearSolution(model);
        return ZS_OK;
    });
}

int32_t ZSloadAllDiffData(ZSmodel handle, int32_t ngroups, const int32_t* size,
                          const int32_t* low, const int32_t* high, const int32_t* start,
                          const int32_t* cols) {
    return withModel(handle, [&](Model& model) {
        ModelStore& s = model.store;
        if (ngroups < 0 || (ngroups > 0 && (!size || !low || !high || !start || !cols)))
            return ZS_ERR_INVALID_ARGUMENT;
        std::vector<AllDifferent> groups(static_cast<std::size_t>(ngroups));
        for (std::int32_t g = 0; g < ngroups; ++g) {
            AllDifferent& group = groups[static_cast<std::size_t>(g)];
            if (size[g] < 0 || start[g] < 0 || low[g] > high[g]) return ZS_ERR_INVALID_ARGUMENT;
            group.low = low[g];
            group.high = high[g];
            for (std::int32_t m = 0; m < size[g]; ++m) {
                const std::int32_t col = cols[start[g] + m];
                if (col < 0 || col >= s.numColumns()) return ZS_ERR_INVALID_INDEX;
                if (std::find(group.members.begin(), group.members.end(), col) == group.members.end())
                    group.members.push_back(col);
            }
        }
        s.allDifferent.insert(s.allDifferent.end(), groups.begin(), groups.end());
        clearSolution(model);
        return ZS_OK;
    });
}

int32_t ZSloadSemiContData(ZSmodel handle, int32_t count, const int32_t* indexes,
                           const double* lower, const double* upper) {
    return withModel(handle, [&](Model& model) {
        ModelStore& s = model.store;
        if (count < 0 || (count > 0 && (!indexes || !lower || !upper)))
            return ZS_ERR_INVALID_ARGUMENT;
        std::vector<SemiContinuous> list;
        for (std::int32_t k = 0; k < count; ++k) {
            if (indexes[k] < 0 || indexes[k] >= s.numColumns()) return ZS_ERR_INVALID_INDEX;
            if (std::isnan(lower[k]) || std::isnan(upper[k]) || lower[k] > upper[k])
                return ZS_ERR_INVALID_ARGUMENT;
            list.push_back({indexes[k], lower[k], upper[k]});
        }
        // A column given again takes its latest bounds.
        for (const auto& sc : list) {
            auto it = std::find_if(s.semicontinuous.begin(), s.semicontinuous.end(),
                                   [&](const SemiContinuous& e) { return e.column == sc.column; });
            if (it != s.semicontinuous.end())
                *it = sc;
            else
                s.semicontinuous.push_back(sc);
        }
        clearSolution(model);
        return ZS_OK;
    });
}


int32_t ZSloadVarStartPoint(ZSmodel handle, const double* values) {
    return loadStart(handle, &ModelStore::start, values);
}

int32_t ZSloadVarStartPointPartial(ZSmodel handle, int32_t count, const int32_t* indexes,
                                   const double* values) {
    return loadStartPartial(handle, &ModelStore::start, count, indexes, values);
}

int32_t ZSloadMIPVarStartPoint(ZSmodel handle, const double* values) {
    return loadStart(handle, &ModelStore::mipStart, values);
}

int32_t ZSloadMIPVarStartPointPartial(ZSmodel handle, int32_t count, const int32_t* indexes,
                                      const double* values) {
    return loadStartPartial(handle, &ModelStore::mipStart, count, indexes, values);
}

int32_t ZSloadPrimalStartPoint(ZSmodel handle, int32_t count, const int32_t* indexes,
                               const double* values) {
    return ZSloadVarStartPointPartial(handle, count, indexes, values);
}

int32_t ZSloadVarPriorities(ZSmodel handle, const int32_t* priorities) {
    return withModel(handle, [&](Model& model) {
        if (!priorities) return ZS_ERR_INVALID_ARGUMENT;
        auto& p = model.store.priority;
        p.resize(model.store.lower.size(), 0);
        std::copy(priorities, priorities + p.size(), p.begin());
        return ZS_OK;
    });
}

int32_t ZSmodifyUpperBounds(ZSmodel handle, int32_t count, const int32_t* indexes,
                            const double* values) {
    return withModel(handle, [&](Model& model) {
        if (count < 0 || (count > 0 && (!indexes || !values))) return ZS_ERR_INVALID_ARGUMENT;
        for (std::int32_t k = 0; k < count; ++k)
            if (indexes[k] < 0 || indexes[k] >= model.store.numColumns())
                return ZS_ERR_INVALID_INDEX;
        for (std::int32_t k = 0; k < count; ++k) {
            // An upper bound of -infinity can never hold.
            if (!(values[k] > -ZS_INFINITY)) {
                ValueFault& f = model.valueFault;
                f = ValueFault{};
                f.column = indexes[k];
                f.value = values[k];
                f.kind = std::isnan(values[k]) ? ZS_VALUE_NOT_A_NUMBER : ZS_VALUE_WRONG_SIDE;
                f.columnName = model.store.columnName(f.column);
                model.hasValueFault = true;
                return ZS_ERR_VALUE_OUT_OF_RANGE;
            }
        }
        for (std::int32_t k = 0; k < count; ++k)
            model.store.upper[static_cast<std::size_t>(indexes[k])] = values[k];
        clearSolution(model);
        return ZS_OK;
    });
}

int32_t ZSsetConstraintProperty(ZSmodel handle, int32_t row, int32_t property) {
    return withModel(handle, [&](Model& model) {
        if (row < 0 || row >= model.store.numRows()) return ZS_ERR_INVALID_INDEX;
        model.store.rows[static_cast<std::size_t>(row)].property = property;
        return ZS_OK;
    });
}

int32_t ZSgetConstraintProperty(ZSmodel handle, int32_t row, int32_t* property) {
    return withModel(handle, [&](Model& model) {
        if (!property) return ZS_ERR_INVALID_ARGUMENT;
        if (row < 0 || row >= model.store.numRows()) return ZS_ERR_INVALID_INDEX;
        const std::int32_t p = model.store.rows[static_cast<std::size_t>(row)].property;
        if (p == 0) return ZS_ERR_NO_PROPERTY;
        *property = p;
        return ZS_OK;
    });
}

}  // extern "C"
