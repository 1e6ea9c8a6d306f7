/*
 * Finds the members a set loop has to visit, so that the loop need not test them one by one, and
 * keeps the answers for later runs. When index positions are already bound, members() looks their
 * values up in an index that entry() and build() make once per set, size and positions. When a
 * simple condition guards the loop, readFilter() turns it into steps, and admitted() works out the
 * passing members per combination of enclosing values. Threads share these stores, and results
 * point into them until clear().
 */
#include "engine/generate/bound_loops.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "numerics/inverse_and_rounding.h"
#include "numerics/language_arithmetic.h"
#include "engine/messages/message_format.h"

namespace boundloop {

namespace {

// The members' index tuples of set q as SETTUPLE gives them, for a walk over every member:
// a stored set's are read from its tuple block at once. Nothing may allocate pool memory
// while one is in use.
class TupleReader {
public:
    // Member 1 is asked for to learn the dimension. A dimension below 1, a negative SETKIND or a
    // block shorter than size * dim words leaves block_ null, and at() then calls SETTUPLE member
    // by member.
    TupleReader(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int32_t size)
        : pool_(pool), state_(state), q_(q) {
        std::int32_t set = q, member = 1;
        SETTUPLE(pool, state, &set, &member, &dim_, first_.data());
        if (dim_ < 1 || settab::word(pool, state, state->SETKIND, q) < 0) return;
        const std::int32_t h = settab::word(pool, state, state->SETTUPLEBLK, q);
        if (settab::holds(state, h) && std::int64_t{size} * dim_ <= state->BLKSIZE[h])
            block_ = blockPtr<std::int32_t>(pool, state, h);
    }
    // The dimension SETTUPLE gives (-1 for none).
    std::int32_t dim() const { return dim_; }
    // Member m's tuple stays where at() gives it: all members lie in one block.
    bool held() const { return block_ != nullptr; }
    // Member m's tuple, dim() words (valid until the next call).
    const std::int32_t* at(std::int32_t m) {
        // Tuples are packed without gaps: with dimension 3, member 4 starts at offset 9.
        if (block_ != nullptr) return block_ + std::int64_t{m - 1} * dim_;
        std::int32_t set = q_, member = m, d = 0;
        SETTUPLE(pool_, state_, &set, &member, &d, tuple_.data());
        return tuple_.data();
    }

private:
    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t q_;
    std::int32_t dim_ = 0;
    std::array<std::int32_t, 64> first_{}, tuple_{};
    const std::int32_t* block_ = nullptr;
};

}  // namespace

bool readBinding(const std::int32_t* words, std::int32_t len, std::int32_t getnext,
                 std::int32_t firstIndex, std::int32_t dim, Binding& b) {
    // Positions count from 1; one outside the words reads as 99999 instead of touching memory
    // beyond them.
    const auto at = [words, len](std::int32_t p) { return p >= 1 && p <= len ? words[p - 1] : 99999; };
    return readBindingAt(at, getnext, firstIndex, dim, b);
}

// The key is the set, its present size and the bound positions in order, so a set that has grown
// gets a new index. A change of members that keeps the size does not alter the key: clear() must
// run after it.
const MemberIndex::Entry& MemberIndex::entry(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                                             const Binding& b) {
    std::int32_t size = 0;
    if (state->SETCOUNT >= 1 && q >= 1 && q <= state->BLKSIZE[state->SETCOUNT])
        size = blockPtr<std::int32_t>(pool, state, state->SETCOUNT)[q - 1];
    auto same = [&](const Entry& e) {
        return e.set == q && e.size == size && e.npos == b.count &&
               std::equal(b.inner.begin(), b.inner.begin() + b.count, e.pos.begin());
    };
    Entry* e = nullptr;
    {
        // This lock covers the search and the insertion, not the build. Entries are held by
        // pointer, so their addresses stay good while the vector grows.
        const std::lock_guard<std::mutex> hold(lock_);
        for (const auto& known : entries_)
            if (same(*known)) {
                e = known.get();
                break;
            }
        if (e == nullptr) {
            auto fresh = std::make_unique<Entry>();
            fresh->set = q;
            fresh->size = size;
            fresh->npos = b.count;
            std::copy(b.inner.begin(), b.inner.begin() + b.count, fresh->pos.begin());
            e = fresh.get();
            entries_.push_back(std::move(fresh));
        }
    }
    // Only the threads that need this index wait while it is built; the others' indexes
    // are built or read beside it. A build that throws is tried again by the next caller.
    if (!e->built.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> hold(e->building);
        // A thread that waited for the lock finds the index finished here and does not build it
        // again.
        if (!e->built.load(std::memory_order_relaxed)) {
            build(pool, state, *e);
            // Stored after the build has filled the entry: the acquiring load above pairs with it,
            // so a thread that skips the lock sees complete vectors.
            e->built.store(true, std::memory_order_release);
        }
    }
    return *e;
}

// Orders the members by their values at the bound positions, keeping set order among equals, and
// stores members and tuples in that order. For the lookup it leaves either starts and lowest, when
// counting was possible, or the sorted keys; members() tells the two apart by whether starts is
// empty.
void MemberIndex::build(std::int32_t* pool, KSMTYPE* state, Entry& e) {
    const std::int32_t size = e.size;
    const auto n = static_cast<std::size_t>(std::max(size, 0));
    const auto k = static_cast<std::size_t>(e.npos);
    TupleReader tuples(pool, state, e.set, size);
    const std::int32_t dim = tuples.dim();
    // An empty set gets dimension 0, so that no tuple words are stored or offered for it.
    const std::int32_t dimension = size > 0 ? std::max(dim, 0) : 0;
    const auto w = static_cast<std::size_t>(dimension);
    // A stored set's tuples are read in place; the others' are copied once in set order.
    const std::int32_t* stored = tuples.held() ? tuples.at(1) : nullptr;
    // One position of a stored set is read where it lies rather than gathered first.
    const bool inPlace = stored != nullptr && k == 1 && e.pos[0] < dim;
    std::vector<std::int32_t> keys(inPlace ? 0 : n * k), copied(stored != nullptr ? 0 : n * w);
    for (std::int32_t m = 1; m <= size && !inPlace; ++m) {
        const std::int32_t* tuple = tuples.at(m);
        for (std::size_t j = 0; j < k; ++j) {
            const std::int32_t at = e.pos[j];
            // Bound positions count from 0; one beyond the tuple's dimension gets key 0 for all
            // members.
            keys[(static_cast<std::size_t>(m) - 1) * k + j] = at < dim ? tuple[at] : 0;
        }
        if (stored == nullptr)
            std::copy_n(tuple, dimension, copied.begin() + static_cast<std::ptrdiff_t>(m - 1) * dimension);
    }
    const std::int32_t* words = stored != nullptr ? stored : copied.data();
    e.dim = dimension;
    std::vector<std::int32_t> order(n);
    // One bound position over a range of values not much wider than the set: the members
    // counted out by value, in set order within a value, as the stable sort orders them.
    const std::int32_t* key = inPlace ? stored + e.pos[0] : keys.data();
    // In a stored block the next member's key lies a whole tuple further on; gathered keys of one
    // position lie side by side.
    const std::size_t step = inPlace ? w : 1;
    std::int32_t lowest = 0, highest = -1;
    if (k == 1 && n > 0) {
        lowest = highest = key[0];
        for (std::size_t m = 1; m < n; ++m) {
            lowest = std::min(lowest, key[m * step]);
            highest = std::max(highest, key[m * step]);
        }
    }
    // Worked out in 64 bits, since two 32-bit values can lie further apart than 32 bits hold. The
    // limit below ties the table to the set's size: 100 members allow a width of up to 464.
    const std::int64_t width = std::int64_t{highest} - lowest + 1;
    if (k == 1 && n > 0 && width <= 4 * static_cast<std::int64_t>(n) + 64) {
        std::vector<std::int32_t> start(static_cast<std::size_t>(width) + 1, 0);
        // Each count goes one slot past its value, so the running sum turns it into start places.
        // Keys 5, 3, 5 have lowest 3: the counts 0, 1, 0, 2 become 0, 1, 1, 3, and the order comes
        // out as members 2, 1, 3.
        for (std::size_t m = 0; m < n; ++m) ++start[static_cast<std::size_t>(key[m * step] - lowest) + 1];
        for (std::size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
        e.lowest = lowest;
        // Copied before the placing loop, which moves the places in start forward as it fills
        // them.
        e.starts = start;
        for (std::size_t m = 0; m < n; ++m)
            order[static_cast<std::size_t>(start[static_cast<std::size_t>(key[m * step] - lowest)]++)] =
                static_cast<std::int32_t>(m) + 1;
    } else {
        // The sort reaches keys by member number, so keys spread over stored tuples are gathered
        // into a dense array first.
        if (inPlace) {
            keys.resize(n);
            for (std::size_t m = 0; m < n; ++m) keys[m] = key[m * step];
        }
        e.keys.resize(n * k);
        std::iota(order.begin(), order.end(), 1);
        // Sorts member numbers, not keys: with k = 2, member 3 owns keys[4] and keys[5]. Stability
        // keeps members with equal keys in set order, as in the counted case.
        std::stable_sort(order.begin(), order.end(), [&keys, k](std::int32_t x, std::int32_t y) {
            return std::lexicographical_compare(
                keys.begin() + static_cast<std::ptrdiff_t>((x - 1) * k), keys.begin() + static_cast<std::ptrdiff_t>(x * k),
                keys.begin() + static_cast<std::ptrdiff_t>((y - 1) * k), keys.begin() + static_cast<std::ptrdiff_t>(y * k));
        });
        // The keys are laid out again in sorted order, because the search in members() addresses
        // them by sorted place and not by member number.
        for (std::size_t i = 0; i < n; ++i) {
            const auto from = static_cast<std::size_t>(order[i] - 1) * k;
            std::copy(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.begin() + static_cast<std::ptrdiff_t>(from + k),
                      e.keys.begin() + static_cast<std::ptrdiff_t>(i * k));
        }
    }
    keys = {};
    e.words.resize(n * w);
    std::int32_t* to = e.words.data();
    // Tuples are a few words: a call to copy each would cost more than the copy.
    for (std::size_t i = 0; i < n; ++i, to += w) {
        const std::int32_t* from = words + static_cast<std::size_t>(order[i] - 1) * w;
        switch (w) {
        case 2: to[1] = from[1]; [[fallthrough]];
        case 1: to[0] = from[0]; break;
        default: std::copy_n(from, w, to); break;
        }
    }
    // Moved last, since the copying above still reads the order.
    e.members = std::move(order);
}

std::span<const std::int32_t> MemberIndex::members(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                                                   const Binding& b, const std::int32_t* values) {
    const std::int32_t* words = nullptr;
    return members(pool, state, q, b, values, words);
}

std::span<const std::int32_t> MemberIndex::members(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                                                   const Binding& b, const std::int32_t* values,
                                                   const std::int32_t*& words) {
    // values holds one word per bound position, in the binding's order. The returned span and
    // words point into the entry and last until clear().
    const Entry* e = &entry(pool, state, q, b);
    const auto k = static_cast<std::size_t>(e->npos);
    if (!e->starts.empty()) {
        // Counted out by value: the value's members start where the counts put them.
        const std::int64_t v = std::int64_t{values[0]} - e->lowest;
        std::size_t lo = 0, end = 0;
        // The slot after v must exist too, as it gives the end. With starts 0, 1, 1, 3 and lowest
        // 3, value 5 gives v = 2 and places 1 to 3 (end excluded); value 4 gives an empty range.
        if (v >= 0 && v + 1 < static_cast<std::int64_t>(e->starts.size())) {
            lo = static_cast<std::size_t>(e->starts[static_cast<std::size_t>(v)]);
            end = static_cast<std::size_t>(e->starts[static_cast<std::size_t>(v) + 1]);
        } else {
            // A value outside the counted range yields an empty span at the end where it would
            // sort, which is the place the binary search would give.
            lo = end = v < 0 ? 0 : e->members.size();
        }
        // Tuples follow in step with the span, dim words to a member. The pointer can be set for
        // an empty span as well, so the span's size decides how much may be read.
        words = e->dim > 0 && lo < e->members.size() ? e->words.data() + lo * static_cast<std::size_t>(e->dim) : nullptr;
        return std::span<const std::int32_t>(e->members).subspan(lo, end - lo);
    }
    const std::int32_t* keys = e->keys.data();
    // Negative, zero or positive as sorted key i lies before, at or after the wanted values; the
    // first differing position decides, as in the sort.
    auto compare = [keys, k, values](std::size_t i) {
        for (std::size_t j = 0; j < k; ++j) {
            const std::int32_t a = keys[i * k + j], v = values[j];
            if (a != v) return a < v ? -1 : 1;
        }
        return 0;
    };
    // Finds the first key not below the values; the second search starts there and finds the first
    // key above them. For keys 1, 3, 3, 7 and value 3 that gives lo = 1 and end = 3, two members.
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
    words = e->dim > 0 && lo < e->members.size() ? e->words.data() + lo * static_cast<std::size_t>(e->dim) : nullptr;
    return std::span<const std::int32_t>(e->members).subspan(lo, end - lo);
}

void MemberIndex::clear() {
    // The locks guard the containers, not what was handed out: spans, tuple words and filters
    // obtained earlier are gone after this, so no loop may still be using them.
    const std::lock_guard<std::mutex> hold(lock_);
    entries_.clear();
    if (sites_) {
        const std::lock_guard<std::mutex> holdSites(sites_->lock);
        // The published pointers and the count are reset before owned frees the sites they refer
        // to.
        for (auto& at : sites_->at) at.store(nullptr, std::memory_order_relaxed);
        sites_->count.store(0, std::memory_order_release);
        sites_->owned.clear();
    }
    if (admitted_) {
        for (AdmittedShard& shard : *admitted_) {
            const std::unique_lock<std::shared_mutex> holdShard(shard.lock);
            shard.lists.clear();
        }
    }
    if (keepers_) {
        // The keepers own the lists that sites and shards point to, so they are emptied after
        // both.
        for (Keeper& k : *keepers_) {
            const std::lock_guard<std::mutex> holdKeeper(k.lock);
            k.kept = Lists{};
        }
    }
}

// Checks and copies a condition held as postfix words. An operation outside the cases below, or
// words that do not fit the expected shape, gives false with f partly filled. primitive and
// calcRules are reset to their defaults and not read from the words, so a caller that needs other
// values sets them afterwards.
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
    f.steps.reserve(16);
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
            // Positions from firstIndex on belong to the set's own tuple, lower ones to enclosing
            // loops; a position past the tuple is refused.
            if (step.at < 1 || step.at >= firstIndex + dim) return false;
            // An enclosing position is noted once however often it is read, because the values at
            // the noted positions later identify the cached list.
            if (step.at < firstIndex &&
                std::find(f.outer.begin(), f.outer.begin() + f.nouter, step.at) == f.outer.begin() + f.nouter) {
                if (f.nouter >= MAXBOUND) return false;
                f.outer[static_cast<std::size_t>(f.nouter++)] = step.at;
            }
            p += 2;
            break;
        case OP_PUSHN:
            // The number's words follow the opcode and must all lie within len before they are
            // read.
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
        // Each step pops its operands and pushes one value, so i - 1 > 0 takes the depth through
        // 1, 2, 1, 2, 1. This test spares filterValue() an underflow check, and 64 steps fit its
        // 66 slots.
        if (depth < pops || f.steps.size() >= 64) return false;
        depth += 1 - pops;
        f.steps.push_back(step);
    }
    // One value must be left, followed by a jump back to getnext. With the condition's end at 20,
    // the jump is at 21 and its offset at 22: an offset of -12 leads to 10, which must be getnext,
    // and resume becomes 23.
    if (depth != 1 || at(p + 1) != OP_IFGOTO || p + 2 + at(p + 2) != getnext) return false;
    f.getnext = getnext;
    f.resume = p + 3;
    f.firstIndex = firstIndex;
    f.dim = dim;
    return true;
}

// Runs the steps on a small stack for one member, relying on the checks of readFilter(). ok turns
// false in one case, a remainder by a divisor too near zero under calcRules.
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
        // Subtracting from 0 turns a zero into +0, where plain negation would give -0.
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
                // MODULOF's own steps, kept in registers: a list is worked out member by member.
                const double q = x / y;
                double k = std::trunc(q);
                // Lowers the truncated quotient to the floor for negative values: x = -7 and y = 3
                // give q = -2.33, k = -3 and a remainder of 2.
                if (q < 0 && k != q) k -= 1;
                r = x - k * y;
            } else {
                // Reached for a divisor below 1e-30 in magnitude, and for a NaN; admittedList()
                // then marks the whole list as failed.
                ok = false;
                return 0;
            }
            break;
        }
        case OP_CMPEQ: r = x == y; break;
        case OP_CMPNE: r = !(x == y); break;
        // The negated form differs for a NaN: it comes out true, where x <= y would be false.
        // OP_CMPLT follows the same pattern.
        case OP_CMPLE: r = f.calcRules ? !(x > y) : x <= y; break;
        case OP_CMPGE: r = x >= y; break;
        case OP_CMPLT: r = f.calcRules ? !(x >= y) : x < y; break;
        case OP_CMPGT: r = x > y; break;
        case OP_AND: r = (x != 0) && (y != 0); break;
        // Can be nothing but OP_OR, as readFilter() lets no other operation through.
        default: r = (x != 0) || (y != 0); break;
        }
        v[--sp] = r;
    }
    return sp >= 1 ? v[sp] : 0;
}

// The cached lists of one filtered loop, with a direct table from the enclosing value to its list.
// Readers follow atomic pointers without a lock; the mutex is taken to add a chunk. Lists belong
// to the keepers, chunks to the site.
struct MemberIndex::Site {
    std::int32_t set = 0, getnext = 0, calcRules = 0, nouter = 0, outer = 0;
    Filter filter;  // as first read
    // Lists by the enclosing value v (1 when none is read): chunk (v - 1) / kChunk.
    static constexpr std::size_t kChunk = 1024, kChunks = 1024;
    using Chunk = std::array<std::atomic<const List*>, kChunk>;
    // Value 3000 has i = 2999 and so lies in chunk 2 at slot 951. Chunks are made on first use, so
    // a site with few values holds few of them.
    std::array<std::atomic<Chunk*>, kChunks> chunks{};
    std::mutex lock;  // the chunks' making
    std::vector<std::unique_ptr<Chunk>> ownedChunks;

    // Lists by value for a filter of at most one enclosing value; the others' go to the
    // shards (the site still keeps the filter).
    static bool byValue(const Filter& f) { return f.nouter <= 1; }
    bool same(std::int32_t q, const Filter& f) const {
        return set == q && getnext == f.getnext && calcRules == (f.calcRules ? 1 : 0) && nouter == f.nouter &&
               (nouter == 0 || outer == f.outer[0]);
    }
    // The place of value v, made when absent; null when v lies outside the table.
    std::atomic<const List*>* place(std::int64_t v, bool make) {
        // Values outside 1..1048576 have no place; admitted() then turns to the shards.
        if (v < 1 || v > static_cast<std::int64_t>(kChunk * kChunks)) return nullptr;
        const auto i = static_cast<std::size_t>(v - 1);
        Chunk* c = chunks[i / kChunk].load(std::memory_order_acquire);
        if (c == nullptr) {
            if (!make) return nullptr;
            const std::lock_guard<std::mutex> hold(lock);
            // Looked up again under the lock, as another thread may have made the chunk meanwhile.
            c = chunks[i / kChunk].load(std::memory_order_acquire);
            if (c == nullptr) {
                auto fresh = std::make_unique<Chunk>();
                for (auto& e : *fresh) e.store(nullptr, std::memory_order_relaxed);
                c = fresh.get();
                ownedChunks.push_back(std::move(fresh));
                // Published after its slots are nulled, so a reader cannot meet an unset one.
                chunks[i / kChunk].store(c, std::memory_order_release);
            }
        }
        return &(*c)[i % kChunk];
    }
};

// Defaulted here, after Site is defined, because destroying the owned sites needs the complete
// type.
MemberIndex::MemberIndex() = default;
MemberIndex::~MemberIndex() = default;

MemberIndex::Sites& MemberIndex::made() {
    // Makes the three stores together on first use, once among all threads. keep() and the shard
    // lookup dereference them, so this must have run before either; clear() copes with their
    // absence.
    std::call_once(admittedMade_, [this] {
        admitted_ = std::make_unique<std::array<AdmittedShard, kAdmittedShards>>();
        sites_ = std::make_unique<Sites>();
        keepers_ = std::make_unique<std::array<Keeper, kKeepers>>();
    });
    return *sites_;
}

const MemberIndex::List& MemberIndex::keep(const Worked& w) {
    // Threads outside a team, or of a nested one, may share a keeper: its lock holds.
    Keeper& k = (*keepers_)[static_cast<std::size_t>(std::max(0, omp_get_thread_num())) % kKeepers];
    const std::lock_guard<std::mutex> hold(k.lock);
    return k.kept.keep(w);
}

MemberIndex::Site* MemberIndex::site(std::int32_t q, const Filter& f) {
    Sites& all = made();
    std::size_t n = all.count.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < n; ++i)
        if (Site* s = all.at[i].load(std::memory_order_acquire); s != nullptr && s->same(q, f)) return s;
    const std::lock_guard<std::mutex> hold(all.lock);
    n = all.count.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < n; ++i)
        if (Site* s = all.at[i].load(std::memory_order_acquire); s != nullptr && s->same(q, f)) return s;
    // With the table full the loop gets no site, and its lists go to the shards instead.
    if (n >= kSites) return nullptr;
    auto s = std::make_unique<Site>();
    for (auto& c : s->chunks) c.store(nullptr, std::memory_order_relaxed);
    s->set = q;
    s->getnext = f.getnext;
    s->calcRules = f.calcRules ? 1 : 0;
    s->nouter = f.nouter;
    s->outer = f.nouter > 0 ? f.outer[0] : 0;
    s->filter = f;
    Site* made = s.get();
    all.owned.push_back(std::move(s));
    // The pointer is stored before the count is raised, so a thread that sees the new count also
    // finds the finished site.
    all.at[n].store(made, std::memory_order_release);
    all.count.store(n + 1, std::memory_order_release);
    return made;
}

// Lets a caller reuse a filter read earlier instead of decoding the condition again. Null means
// that no matching site was recorded, not that the condition is unsuitable; the pointer lasts
// until clear().
const Filter* MemberIndex::knownFilter(std::int32_t q, std::int32_t getnext, std::int32_t firstIndex,
                                       std::int32_t dim, bool primitive, bool calcRules) {
    const Sites& all = made();
    const std::size_t n = all.count.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < n; ++i) {
        const Site* s = all.at[i].load(std::memory_order_acquire);
        if (s == nullptr || s->set != q || s->getnext != getnext) continue;
        const Filter& f = s->filter;
        if (f.firstIndex == firstIndex && f.dim == dim && f.primitive == primitive && f.calcRules == calcRules)
            return &f;
    }
    return nullptr;
}

const std::int32_t* MemberIndex::Lists::copy(const std::vector<std::int32_t>& v) {
    if (v.empty()) return nullptr;
    // Each piece twice the last, up to a cap: a site of a few short lists keeps little.
    constexpr std::size_t kFirstPiece = 256, kLargestPiece = std::size_t{1} << 14;
    if (v.size() > left_) {
        const std::size_t grown = pieces_.empty() ? kFirstPiece : std::min(kLargestPiece, 2 * pieceSize_);
        pieceSize_ = grown;
        // A list longer than the planned piece gets one of its own length: 1000 words as the first
        // list make a piece of 1000, and the next piece is planned at 512. What was left of the
        // old piece stays unused.
        const std::size_t n = std::max(grown, v.size());
        // Pieces are added and not resized, so pointers returned earlier stay good.
        pieces_.push_back(std::make_unique_for_overwrite<std::int32_t[]>(n));
        next_ = pieces_.back().get();
        left_ = n;
    }
    std::int32_t* at = next_;
    std::copy(v.begin(), v.end(), at);
    next_ += v.size();
    left_ -= v.size();
    return at;
}

const MemberIndex::List& MemberIndex::Lists::keep(const Worked& w) {
    if (listsLeft_ == 0) {
        constexpr std::size_t kFirstLists = 16, kMostLists = 1024;
        // Pieces hold 16, 32 and so on up to 16 << 6 = 1024 lists. They are not moved either, so
        // references to lists last until the store is emptied.
        const std::size_t n = std::min(kMostLists, kFirstLists << std::min<std::size_t>(listPieces_.size(), 6));
        listPieces_.push_back(std::make_unique<List[]>(n));
        nextList_ = listPieces_.back().get();
        listsLeft_ = n;
    }
    --listsLeft_;
    List& list = *nextList_++;
    list.failed = w.failed;
    // A failed list stores its flag alone, which is enough to answer later calls without working
    // it out again.
    if (!w.failed) {
        list.members = copy(w.members);
        list.count = w.members.size();
        list.words = copy(w.words);
    }
    return list;
}

// Tests the members in set order, so the list keeps that order. For a primitive set the member
// number itself serves as the tuple.
MemberIndex::Worked MemberIndex::admittedList(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                                              const Filter& f, const std::int32_t* frame) {
    std::int32_t size = 0;
    if (state->SETCOUNT >= 1 && q >= 1 && q <= state->BLKSIZE[state->SETCOUNT])
        size = blockPtr<std::int32_t>(pool, state, state->SETCOUNT)[q - 1];
    Worked list;
    std::optional<TupleReader> tuples;
    if (!f.primitive && size > 0) tuples.emplace(pool, state, q, size);
    const std::int32_t d = tuples ? tuples->dim() : 1;
    // A condition over more positions than the tuple has reads 0 there.
    std::array<std::int32_t, 64> padded{};
    // Needed because filterValue() indexes the tuple up to f.dim without a check of its own.
    const bool pad = tuples && d < f.dim;
    for (std::int32_t m = 1; m <= size; ++m) {
        const std::int32_t* tuple = tuples ? tuples->at(m) : &m;
        if (pad) {
            std::copy_n(tuple, std::max(d, 0), padded.begin());
            tuple = padded.data();
        }
        bool ok = true;
        const double v = filterValue(f, tuple, frame, ok);
        // One member that cannot be evaluated spoils the list: the members found so far are
        // dropped, and admitted() returns false.
        if (!ok) {
            list.failed = true;
            list.members.clear();
            list.words.clear();
            break;
        }
        // A nonzero value admits the member, and so does a NaN, which does not equal 0.
        if (v == 0) continue;
        list.members.push_back(m);
        if (!f.primitive)
            for (std::int32_t j = 0; j < f.dim; ++j) list.words.push_back(j < d ? tuple[j] : 0);
    }
    return list;
}

bool MemberIndex::admitted(std::int32_t* pool, KSMTYPE* state, std::int32_t q, const Filter& f,
                           const std::int32_t* frame, std::span<const std::int32_t>& out) {
    const std::int32_t* words = nullptr;
    return admitted(pool, state, q, f, frame, out, words);
}

bool MemberIndex::admitted(std::int32_t* pool, KSMTYPE* state, std::int32_t q, const Filter& f,
                           const std::int32_t* frame, std::span<const std::int32_t>& out,
                           const std::int32_t*& words) {
    // For a failed list out and words are left untouched, so they mean something only when
    // admitted() returns true.
    auto give = [&out, &words, &f](const List& list) {
        if (list.failed) return false;
        out = std::span<const std::int32_t>(list.members, list.count);
        words = f.primitive ? nullptr : list.words;
        return true;
    };
    if (Site* s = site(q, f); s != nullptr && Site::byValue(f)) {
        // A filter that reads no enclosing value has a single list, kept at place 1.
        const std::int64_t v = f.nouter == 0 ? 1 : frame[f.outer[0]];
        if (std::atomic<const List*>* at = s->place(v, true); at != nullptr) {
            if (const List* known = at->load(std::memory_order_acquire); known != nullptr) return give(*known);
            // Worked out with no lock held, so two threads may do the same work. The list that
            // loses the exchange below stays in its keeper, unused, until clear().
            const List* made = &keep(admittedList(pool, state, q, f, frame));
            // A thread that made the same list first wins; the two are alike.
            const List* known = nullptr;
            if (!at->compare_exchange_strong(known, made, std::memory_order_acq_rel, std::memory_order_acquire))
                return give(*known);
            return give(*made);
        }
    }
    std::vector<std::int32_t> key;
    key.reserve(static_cast<std::size_t>(f.nouter) + 3);
    key.push_back(q);
    key.push_back(f.getnext);
    key.push_back(f.calcRules ? 1 : 0);
    // Each enclosing value the condition reads goes into the key, as lists may differ by any of
    // them.
    for (std::int32_t k = 0; k < f.nouter; ++k) key.push_back(frame[f.outer[static_cast<std::size_t>(k)]]);
    std::uint64_t hash = 1469598103934665603ULL;
    for (const std::int32_t w : key) hash = (hash ^ static_cast<std::uint32_t>(w)) * 1099511628211ULL;
    made();
    // The hash picks the shard alone; within it the full key is compared, so equal hashes cannot
    // mix up two lists.
    AdmittedShard& shard = (*admitted_)[(hash ^ (hash >> 29)) % kAdmittedShards];
    {
        const std::shared_lock<std::shared_mutex> hold(shard.lock);
        if (const auto it = shard.lists.find(key); it != shard.lists.end()) return give(*it->second);
    }
    const List* made = &keep(admittedList(pool, state, q, f, frame));
    const std::unique_lock<std::shared_mutex> hold(shard.lock);
    // If another thread stored this key first, emplace leaves that entry in place and its list is
    // the one given.
    return give(*shard.lists.emplace(std::move(key), made).first->second);
}

}  // namespace boundloop
