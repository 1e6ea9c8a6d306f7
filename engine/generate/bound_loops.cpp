#include "engine/generate/bound_loops.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/pool.h"
#include "numerics/inverse_and_rounding.h"
#include "numerics/language_arithmetic.h"
#include "engine/messages/message_format.h"

namespace boundloop {

bool readBinding(const std::int32_t* words, std::int32_t len, std::int32_t getnext,
                 std::int32_t firstIndex, std::int32_t dim, Binding& b) {
    const auto at = [words, len](std::int32_t p) { return p >= 1 && p <= len ? words[p - 1] : 99999; };
    return readBindingAt(at, getnext, firstIndex, dim, b);
}

const MemberIndex::Entry& MemberIndex::entry(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                                             const Binding& b) {
    std::int32_t size = 0;
    if (state->SETCOUNT >= 1 && q >= 1 && q <= state->BLKSIZE[state->SETCOUNT])
        size = blockPtr<std::int32_t>(pool, state, state->SETCOUNT)[q - 1];
    auto same = [&](const Entry& e) {
        return e.set == q && e.size == size && e.npos == b.count &&
               std::equal(b.inner.begin(), b.inner.begin() + b.count, e.pos.begin());
    };
    for (const auto& e : entries_)
        if (same(*e)) return *e;
    auto e = std::make_unique<Entry>();
    e->set = q;
    e->size = size;
    e->npos = b.count;
    std::copy(b.inner.begin(), b.inner.begin() + b.count, e->pos.begin());
    const auto n = static_cast<std::size_t>(std::max(size, 0));
    const auto k = static_cast<std::size_t>(b.count);
    std::vector<std::int32_t> keys(n * k);
    std::array<std::int32_t, 64> tuple{};
    for (std::int32_t m = 1; m <= size; ++m) {
        std::int32_t set = q, member = m, dim = 0;
        SETTUPLE(pool, state, &set, &member, &dim, tuple.data());
        for (std::size_t j = 0; j < k; ++j) {
            const std::int32_t at = e->pos[j];
            keys[(static_cast<std::size_t>(m) - 1) * k + j] = at < dim ? tuple[static_cast<std::size_t>(at)] : 0;
        }
    }
    std::vector<std::int32_t> order(n);
    // One bound position over a range of values not much wider than the set: the members
    // counted out by value, in set order within a value, as the stable sort orders them.
    std::int32_t lowest = 0, highest = -1;
    if (k == 1 && n > 0) {
        const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
        lowest = *lo;
        highest = *hi;
    }
    const std::int64_t width = std::int64_t{highest} - lowest + 1;
    if (k == 1 && n > 0 && width <= 4 * static_cast<std::int64_t>(n) + 64) {
        std::vector<std::int32_t> start(static_cast<std::size_t>(width) + 1, 0);
        for (const std::int32_t key : keys) ++start[static_cast<std::size_t>(key - lowest) + 1];
        for (std::size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
        for (std::size_t m = 0; m < n; ++m)
            order[static_cast<std::size_t>(start[static_cast<std::size_t>(keys[m] - lowest)]++)] =
                static_cast<std::int32_t>(m) + 1;
    } else {
        std::iota(order.begin(), order.end(), 1);
        std::stable_sort(order.begin(), order.end(), [&keys, k](std::int32_t x, std::int32_t y) {
            return std::lexicographical_compare(
                keys.begin() + static_cast<std::ptrdiff_t>((x - 1) * k), keys.begin() + static_cast<std::ptrdiff_t>(x * k),
                keys.begin() + static_cast<std::ptrdiff_t>((y - 1) * k), keys.begin() + static_cast<std::ptrdiff_t>(y * k));
        });
    }
    e->keys.resize(n * k);
    for (std::size_t i = 0; i < n; ++i) {
        const auto from = static_cast<std::size_t>(order[i] - 1) * k;
        std::copy(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.begin() + static_cast<std::ptrdiff_t>(from + k),
                  e->keys.begin() + static_cast<std::ptrdiff_t>(i * k));
    }
    e->members = std::move(order);
    entries_.push_back(std::move(e));
    return *entries_.back();
}

std::span<const std::int32_t> MemberIndex::members(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                                                   const Binding& b, const std::int32_t* values) {
    const Entry* e = nullptr;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        e = &entry(pool, state, q, b);
    }
    const auto k = static_cast<std::size_t>(e->npos);
    const std::int32_t* keys = e->keys.data();
    auto compare = [keys, k, values](std::size_t i) {
        for (std::size_t j = 0; j < k; ++j) {
            const std::int32_t a = keys[i * k + j], v = values[j];
            if (a != v) return a < v ? -1 : 1;
        }
        return 0;
    };
    std::size_t lo = 0, hi = e->members.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (compare(mid) < 0) lo = mid + 1;
        else hi = mid;
    }
    std::size_t end = lo, top = e->members.size();
    while (end < top) {
        const std::size_t mid = end + (top - end) / 2;
        if (compare(mid) <= 0) end = mid + 1;
        else top = mid;
    }
    return std::span<const std::int32_t>(e->members).subspan(lo, end - lo);
}

void MemberIndex::clear() {
    const std::lock_guard<std::mutex> hold(lock_);
    entries_.clear();
    if (admitted_) {
        for (AdmittedShard& shard : *admitted_) {
            const std::unique_lock<std::shared_mutex> holdShard(shard.lock);
            shard.lists.clear();
        }
    }
}

bool readFilter(KSMTYPE* state, const std::int32_t* words, std::int32_t len, std::int32_t getnext,
                std::int32_t firstIndex, std::int32_t dim, Filter& f) {
    f = Filter{};
    const auto at = [words, len](std::int32_t p) { return p >= 1 && p <= len ? words[p - 1] : 99999; };
    std::int32_t p = getnext + 2;
    if (at(p) == OP_LINEMARK) {
        f.line = at(p + 1);
        p += 2;
    }
    if (at(p) != OP_BEGCND) return false;
    ++p;
    const std::int32_t wordsPerDbl = state->WORDSPERDBL;
    std::int32_t depth = 0;
    for (;;) {
        const std::int32_t op = at(p);
        if (op == OP_ENDCND) break;
        Filter::Step step;
        step.op = op;
        std::int32_t pops = 0;
        switch (op) {
        case OP_PUSHX:
            step.at = at(p + 1);
            if (step.at < 1 || step.at >= firstIndex + dim) return false;
            if (step.at < firstIndex &&
                std::find(f.outer.begin(), f.outer.begin() + f.nouter, step.at) == f.outer.begin() + f.nouter) {
                if (f.nouter >= MAXBOUND) return false;
                f.outer[static_cast<std::size_t>(f.nouter++)] = step.at;
            }
            p += 2;
            break;
        case OP_PUSHN:
            if (wordsPerDbl < 0 || p + wordsPerDbl > len) return false;
            GETINLINEDBL(state, words + p, &step.number);
            p += 1 + wordsPerDbl;
            break;
        case OP_NEGATE: case OP_NOT: case OP_ABS:
            pops = 1;
            ++p;
            break;
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_MOD: case OP_CMPEQ: case OP_CMPNE:
        case OP_CMPLE: case OP_CMPGE: case OP_CMPLT: case OP_CMPGT: case OP_AND: case OP_OR:
            pops = 2;
            ++p;
            break;
        default:
            return false;
        }
        if (depth < pops || f.steps.size() >= 64) return false;
        depth += 1 - pops;
        f.steps.push_back(step);
    }
    if (depth != 1 || at(p + 1) != OP_IFGOTO || p + 2 + at(p + 2) != getnext) return false;
    f.getnext = getnext;
    f.resume = p + 3;
    f.firstIndex = firstIndex;
    f.dim = dim;
    return true;
}

double filterValue(const Filter& f, const std::int32_t* own, const std::int32_t* frame, bool& ok) {
    ok = true;
    std::array<double, 66> v;
    std::size_t sp = 0;  // v[1..sp]
    for (const Filter::Step& s : f.steps) {
        switch (s.op) {
        case OP_PUSHX:
            v[++sp] = s.at >= f.firstIndex ? own[s.at - f.firstIndex] : frame[s.at];
            continue;
        case OP_PUSHN: v[++sp] = s.number; continue;
        case OP_NEGATE: v[sp] = f.calcRules ? 0 - v[sp] : -v[sp]; continue;
        case OP_NOT: v[sp] = v[sp] == 0; continue;
        case OP_ABS: v[sp] = std::fabs(v[sp]); continue;
        default: break;
        }
        const double x = v[sp - 1], y = v[sp];
        double r = 0;
        switch (s.op) {
        case OP_ADD: r = x + y; break;
        case OP_SUB: r = x - y; break;
        case OP_MUL: r = x * y; break;
        case OP_MOD: {
            double xx = x, yy = y;
            if (!f.calcRules) {
                FMODF(&xx, &yy, &r);
            } else if (std::fabs(y) >= 1e-30) {
                MODULOF(&xx, &yy, &r);
            } else {
                ok = false;
                return 0;
            }
            break;
        }
        case OP_CMPEQ: r = x == y; break;
        case OP_CMPNE: r = !(x == y); break;
        case OP_CMPLE: r = f.calcRules ? !(x > y) : x <= y; break;
        case OP_CMPGE: r = x >= y; break;
        case OP_CMPLT: r = f.calcRules ? !(x >= y) : x < y; break;
        case OP_CMPGT: r = x > y; break;
        case OP_AND: r = (x != 0) && (y != 0); break;
        default: r = (x != 0) || (y != 0); break;
        }
        v[--sp] = r;
    }
    return sp >= 1 ? v[sp] : 0;
}

bool MemberIndex::admitted(std::int32_t* pool, KSMTYPE* state, std::int32_t q, const Filter& f,
                           const std::int32_t* frame, std::span<const std::int32_t>& out) {
    std::vector<std::int32_t> key;
    key.reserve(static_cast<std::size_t>(f.nouter) + 3);
    key.push_back(q);
    key.push_back(f.getnext);
    key.push_back(f.calcRules ? 1 : 0);
    for (std::int32_t k = 0; k < f.nouter; ++k) key.push_back(frame[f.outer[static_cast<std::size_t>(k)]]);
    std::uint64_t hash = 1469598103934665603ULL;
    for (const std::int32_t w : key) hash = (hash ^ static_cast<std::uint32_t>(w)) * 1099511628211ULL;
    std::call_once(admittedMade_,
                   [this] { admitted_ = std::make_unique<std::array<AdmittedShard, kAdmittedShards>>(); });
    AdmittedShard& shard = (*admitted_)[(hash ^ (hash >> 29)) % kAdmittedShards];
    {
        const std::shared_lock<std::shared_mutex> hold(shard.lock);
        if (const auto it = shard.lists.find(key); it != shard.lists.end()) {
            if (!it->second) return false;
            out = *it->second;
            return true;
        }
    }
    std::int32_t size = 0;
    if (state->SETCOUNT >= 1 && q >= 1 && q <= state->BLKSIZE[state->SETCOUNT])
        size = blockPtr<std::int32_t>(pool, state, state->SETCOUNT)[q - 1];
    auto members = std::make_unique<std::vector<std::int32_t>>();
    std::array<std::int32_t, 64> tuple{};
    for (std::int32_t m = 1; m <= size; ++m) {
        if (f.primitive) {
            tuple[0] = m;
        } else {
            std::int32_t set = q, member = m, d = 0;
            SETTUPLE(pool, state, &set, &member, &d, tuple.data());
        }
        bool ok = true;
        const double v = filterValue(f, tuple.data(), frame, ok);
        if (!ok) {
            members.reset();
            break;
        }
        if (!(v == 0)) members->push_back(m);
    }
    const std::unique_lock<std::shared_mutex> hold(shard.lock);
    auto [it, fresh] = shard.lists.try_emplace(std::move(key), std::move(members));
    (void)fresh;
    if (!it->second) return false;
    out = *it->second;
    return true;
}

}  // namespace boundloop
