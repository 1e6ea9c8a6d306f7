#include "engine/core/direct_members.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/generate/thread_count.h"

namespace {

// A table spans at most this many combinations per member (and a few to spare for small
// sets): beyond, it would cost more memory than the slots of the hash it stands in for.
constexpr std::int64_t kCombinationsPerMember = 4;
constexpr std::int64_t kSpare = 64;
constexpr std::int32_t kMaxPositions = 8;
// Below this many members a team costs more than the checks or the entries it shares.
constexpr std::int32_t kParallelMembers = 1 << 15;
constexpr std::int64_t kCheckChunk = 1 << 14;

// Table block: [members at build, k, variable base, attributes (-1: the slots are not
// plain), factors, size of each position..., entries...]. A set whose members are every
// combination of its parents' members, in order, keeps no entries: its member number is
// worked out from its parents' (factors > 0), and the block lists each parent's table
// (made before it and freed with it; 0 for a primitive parent), member count and
// positions (0: a primitive set) in the place of the sizes.
constexpr std::int64_t kFactors = 4;
constexpr std::int64_t kSizes = 5;
constexpr std::int64_t kFactorTables = kSizes;
constexpr std::int64_t kFactorCounts = kFactorTables + kMaxPositions;
constexpr std::int64_t kFactorDims = kFactorCounts + kMaxPositions;
constexpr std::int64_t kHeader = kSizes + kMaxPositions;
constexpr std::int64_t kProductHeader = kFactorDims + kMaxPositions;

// Entry i of int32 block h, 0 when either does not exist; the attributes defined on q:
// both as the element slots are worked out everywhere else.
std::int32_t entry(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int64_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || i > state->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

std::int32_t attributesOn(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    const std::int32_t first = entry(pool, state, state->SETATTRSTART, q);
    std::int32_t next = state->SYMTABS[SYMKIND_ATTR].COUNT + 1;
    if (q + 1 <= state->SETCAP && state->SETATTRSTART >= 1) next = entry(pool, state, state->SETATTRSTART, q + 1);
    return std::max(0, next - first);
}

// The table of set q, null when it has none or it no longer holds the set's members.
const std::int32_t* tableOf(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    const std::int32_t list = state->SETDIRECT;
    if (list < 1 || list > KSM_MAXHANDLES || q < 1 || q > state->BLKSIZE[list]) return nullptr;
    const std::int32_t h = blockPtr<std::int32_t>(pool, state, list)[q - 1];
    if (h < 1 || h > KSM_MAXHANDLES) return nullptr;
    const std::int32_t* table = blockPtr<std::int32_t>(pool, state, h);
    const std::int32_t counts = state->SETCOUNT;
    if (counts < 1 || counts > KSM_MAXHANDLES || q > state->BLKSIZE[counts] ||
        table[0] != blockPtr<std::int32_t>(pool, state, counts)[q - 1])
        return nullptr;
    return table;
}

bool sizeInts(std::int32_t* pool, KSMTYPE* state, std::int32_t& h, std::int64_t n) {
    std::int32_t type = BT_INT, words = static_cast<std::int32_t>(n), status = 0;
    SETBLK(&type, &words, pool, state, &h, &status);
    return status == BLK_DONE;
}

void release(std::int32_t* pool, KSMTYPE* state) {
    if (!settab::holds(state, state->SETDIRECT)) {
        state->SETDIRECT = 0;
        return;
    }
    const auto n = static_cast<std::int32_t>(state->BLKSIZE[state->SETDIRECT]);
    for (std::int32_t q = 1; q <= n; ++q) {
        std::int32_t h = blockPtr<std::int32_t>(pool, state, state->SETDIRECT)[q - 1];
        if (h > 0) RLSBLK(state, &h);
    }
    RLSBLK(state, &state->SETDIRECT);
    state->SETDIRECT = 0;
}

// The parents of set q (k positions, n members, tuples at tuples) when its members are
// every combination of theirs, the last parent varying fastest, and each parent is a
// primitive set or has a table of its own (tables[p - 1]); empty otherwise.
struct Factor {
    std::int32_t set = 0, count = 0, dim = 0;
    const std::int32_t* tuples = nullptr;  // a derived parent's tuples
};

std::vector<Factor> factorsOf(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int32_t k,
                              std::int32_t n, const std::int32_t* tuples,
                              const std::vector<std::int32_t>& tables) {
    const std::vector<std::int32_t> parents = settab::parents(pool, state, q);
    if (parents.size() < 2 || parents.size() > static_cast<std::size_t>(kMaxPositions)) return {};
    std::vector<Factor> out;
    std::int64_t combinations = 1;
    std::int32_t position = 0;
    for (const std::int32_t p : parents) {
        if (p < 1 || p >= q || p > state->NUMSETS || settab::get(pool, state, &KSMTYPE::SETREADY, p) < 1) return {};
        Factor f;
        f.set = p;
        f.count = settab::count(pool, state, p);
        f.dim = settab::positions(pool, state, p);
        if (f.count < 1) return {};
        // The parent's positions must be the set's own, in order.
        for (std::int32_t j = 1; j <= std::max(f.dim, 1); ++j)
            if (position + j > k || settab::positionSet(pool, state, p, j) != settab::positionSet(pool, state, q, position + j))
                return {};
        if (f.dim > 0) {
            const std::int32_t th = settab::get(pool, state, &KSMTYPE::SETTUPLEBLK, p);
            if (tables[static_cast<std::size_t>(p - 1)] < 1 || !settab::holds(state, th) ||
                state->BLKSIZE[th] < std::int64_t{f.count} * f.dim)
                return {};
            f.tuples = blockPtr<std::int32_t>(pool, state, th);
        }
        position += std::max(f.dim, 1);
        combinations *= f.count;
        if (combinations > n) return {};
        out.push_back(f);
    }
    if (position != k || combinations != n) return {};
    // Member m's tuple is its parents' members' tuples one after another; the parents'
    // members are counted as an odometer, the last fastest. Shares of the members are
    // checked on all threads, each from its own first member's digits.
    const auto np = static_cast<std::int32_t>(out.size());
    auto matches = [&](std::int64_t begin, std::int64_t end) {
        std::array<std::int32_t, kMaxPositions> digit{};
        std::int64_t rest = begin;
        for (std::int32_t j = np - 1; j >= 0; --j) {
            const auto u = static_cast<std::size_t>(j);
            digit[u] = static_cast<std::int32_t>(rest % out[u].count) + 1;
            rest /= out[u].count;
        }
        const std::int32_t* t = tuples + begin * k;
        for (std::int64_t m = begin; m < end; ++m) {
            for (std::int32_t j = 0; j < np; ++j) {
                const Factor& f = out[static_cast<std::size_t>(j)];
                const std::int32_t v = digit[static_cast<std::size_t>(j)];
                if (f.dim == 0) {
                    if (*t++ != v) return false;
                    continue;
                }
                const std::int32_t* w = f.tuples + std::int64_t{v - 1} * f.dim;
                for (std::int32_t i = 0; i < f.dim; ++i)
                    if (t[i] != w[i]) return false;
                t += f.dim;
            }
            for (std::int32_t j = np - 1; j >= 0; --j) {
                const auto u = static_cast<std::size_t>(j);
                if (++digit[u] <= out[u].count) break;
                digit[u] = 1;
            }
        }
        return true;
    };
    const std::int32_t threads = GETNUMTHREADS(state);
    if (n < kParallelMembers || threads <= 1) return matches(0, n) ? out : std::vector<Factor>{};
    const std::int64_t chunks = (std::int64_t{n} + kCheckChunk - 1) / kCheckChunk;
    bool all = true;
#pragma omp parallel for schedule(static) num_threads(threads) reduction(&& : all)
    for (std::int64_t c = 0; c < chunks; ++c)
        all = all && matches(c * kCheckChunk, std::min<std::int64_t>(n, (c + 1) * kCheckChunk));
    if (!all) return {};
    return out;
}

// The table of set q; false when q takes none or the pool has no room for it.
bool build(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int32_t& h,
           const std::vector<std::int32_t>& tables) {
    h = 0;
    if (settab::get(pool, state, &KSMTYPE::SETREADY, q) < 1 ||
        settab::get(pool, state, &KSMTYPE::SETKIND, q) < 0 ||
        settab::get(pool, state, &KSMTYPE::SETSLOTCNT, q) < 1)
        return false;
    const std::int32_t k = settab::positions(pool, state, q);
    const std::int32_t n = settab::count(pool, state, q);
    if (k < 1 || k > kMaxPositions || n < 1) return false;
    if (const std::int32_t th = settab::get(pool, state, &KSMTYPE::SETTUPLEBLK, q);
        settab::holds(state, th) && state->BLKSIZE[th] >= std::int64_t{n} * k) {
        const std::vector<Factor> factors =
            factorsOf(pool, state, q, k, n, blockPtr<std::int32_t>(pool, state, th), tables);
        if (!factors.empty()) {
            if (!sizeInts(pool, state, h, kProductHeader)) {
                if (h > 0) RLSBLK(state, &h);
                h = 0;
                return false;
            }
            std::int32_t* table = blockPtr<std::int32_t>(pool, state, h);
            std::fill_n(table, kProductHeader, 0);
            table[0] = n;
            table[1] = k;
            table[2] = entry(pool, state, state->SETVARBASE, q);
            table[3] = entry(pool, state, state->SETINSCOUNT, q) <= 0 ? attributesOn(pool, state, q) : -1;
            table[kFactors] = static_cast<std::int32_t>(factors.size());
            for (std::size_t j = 0; j < factors.size(); ++j) {
                table[kFactorTables + static_cast<std::int64_t>(j)] =
                    factors[j].dim > 0 ? tables[static_cast<std::size_t>(factors[j].set - 1)] : 0;
                table[kFactorCounts + static_cast<std::int64_t>(j)] = factors[j].count;
                table[kFactorDims + static_cast<std::int64_t>(j)] = factors[j].dim;
            }
            return true;
        }
    }
    std::int64_t combinations = 1;
    std::vector<std::int32_t> sizes(static_cast<std::size_t>(k));
    for (std::int32_t j = 1; j <= k; ++j) {
        const std::int32_t size = settab::count(pool, state, settab::positionSet(pool, state, q, j));
        if (size < 1) return false;
        sizes[static_cast<std::size_t>(j - 1)] = size;
        combinations *= size;
        if (combinations > kCombinationsPerMember * n + kSpare) return false;
    }
    const std::int32_t th = settab::get(pool, state, &KSMTYPE::SETTUPLEBLK, q);
    if (!settab::holds(state, th) || state->BLKSIZE[th] < std::int64_t{n} * k) return false;
    if (!sizeInts(pool, state, h, kHeader + combinations)) {
        if (h > 0) RLSBLK(state, &h);
        h = 0;
        return false;
    }
    // No allocation from here on: the addresses hold.
    std::int32_t* table = blockPtr<std::int32_t>(pool, state, h);
    const std::int32_t* tuples = blockPtr<std::int32_t>(pool, state, th);
    table[0] = n;
    table[1] = k;
    // Members that @INSERT added have their slots elsewhere.
    table[2] = entry(pool, state, state->SETVARBASE, q);
    table[3] = entry(pool, state, state->SETINSCOUNT, q) <= 0 ? attributesOn(pool, state, q) : -1;
    table[kFactors] = 0;
    std::copy(sizes.begin(), sizes.end(), table + kSizes);
    std::int32_t* entry = table + kHeader;
    // The place of member m's tuple among the combinations, -1 outside them.
    auto place = [&](std::int32_t m) {
        const std::int32_t* t = tuples + std::int64_t{m - 1} * k;
        std::int64_t at = 0;
        for (std::int32_t j = 0; j < k; ++j) {
            const std::int32_t v = t[j], size = sizes[static_cast<std::size_t>(j)];
            if (v < 1 || v > size) return std::int64_t{-1};
            at = at * size + (v - 1);
        }
        return at;
    };
    bool clean = true;
    const std::int32_t threads = GETNUMTHREADS(state);
    if (n < kParallelMembers || threads <= 1) {
        std::fill_n(entry, combinations, 0);
        for (std::int32_t m = 1; m <= n && clean; ++m) {
            const std::int64_t at = place(m);
            clean = at >= 0;
            // The first member of a tuple stored twice is the one the hash finds.
            if (clean && entry[at] == 0) entry[at] = m;
        }
    } else {
        // The fresh entries cleared, and so backed, on the threads that then fill them; a
        // tuple stored twice keeps its lowest member whichever thread comes first.
#pragma omp parallel num_threads(threads) reduction(&& : clean)
        {
#pragma omp for schedule(static)
            for (std::int64_t i = 0; i < combinations; ++i) entry[i] = 0;
#pragma omp for schedule(static)
            for (std::int32_t m = 1; m <= n; ++m) {
                const std::int64_t at = place(m);
                if (at < 0) {
                    clean = false;
                    continue;
                }
                std::atomic_ref<std::int32_t> e(entry[at]);
                std::int32_t was = e.load(std::memory_order_relaxed);
                while ((was == 0 || was > m) && !e.compare_exchange_weak(was, m, std::memory_order_relaxed)) {
                }
            }
        }
    }
    if (!clean) {
        RLSBLK(state, &h);
        h = 0;
    }
    return clean;
}

}  // namespace

DirectMembers::DirectMembers(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state) {
    release(pool, state);
    const std::int32_t sets = std::min(state->NUMSETS, state->SETCAP);
    if (sets < 1) return;
    std::vector<std::int32_t> handles(static_cast<std::size_t>(sets), 0);
    bool any = false;
    for (std::int32_t q = 1; q <= sets; ++q) {
        std::int32_t h = 0;
        if (build(pool, state, q, h, handles)) {
            handles[static_cast<std::size_t>(q - 1)] = h;
            any = true;
        }
    }
    if (!any) return;
    std::int32_t list = 0;
    if (!sizeInts(pool, state, list, sets)) {
        if (list > 0) RLSBLK(state, &list);
        for (std::int32_t h : handles)
            if (h > 0) RLSBLK(state, &h);
        return;
    }
    // The block may hold more entries than sets: those are no tables.
    std::int32_t* entries = blockPtr<std::int32_t>(pool, state, list);
    std::fill_n(entries, state->BLKSIZE[list], 0);
    std::copy(handles.begin(), handles.end(), entries);
    state->SETDIRECT = list;
}

DirectMembers::~DirectMembers() { release(pool_, state_); }

namespace {

// An index value as a whole number: a tuple's word as it is, a stack's value rounded
// half away from zero, as index values are taken; false when it is no index value.
bool indexValue(std::int64_t v, std::int64_t& i) {
    i = v;
    return true;
}

bool indexValue(double v, std::int64_t& i) {
    if (!(std::fabs(v) < 2147483647.0)) return false;
    i = static_cast<std::int64_t>(v);
    if (static_cast<double>(i) == v) return true;
    const double rest = v - static_cast<double>(i);
    if (rest >= 0.5) ++i;
    else if (rest <= -0.5) --i;
    return true;
}

// The member of the set of table whose index values are x[0..k-1]: 1 and up, 0 for none.
template <class T>
std::int64_t memberAt(std::int32_t* pool, const KSMTYPE* state, const std::int32_t* table, const T* x) {
    const std::int32_t factors = table[kFactors];
    std::int64_t at = 0;
    if (factors == 0) {
        const std::int32_t k = table[1];
        for (std::int32_t j = 0; j < k; ++j) {
            const std::int32_t size = table[kSizes + j];
            std::int64_t i = 0;
            if (!indexValue(x[j], i) || i < 1 || i > size) return 0;
            at = at * size + (i - 1);
        }
        return table[kHeader + at];
    }
    for (std::int32_t j = 0; j < factors; ++j) {
        const std::int32_t count = table[kFactorCounts + j], dim = table[kFactorDims + j];
        std::int64_t i = 0;
        if (dim == 0) {
            if (!indexValue(x[0], i) || i < 1 || i > count) return 0;
            x += 1;
        } else {
            i = memberAt(pool, state, blockPtr<const std::int32_t>(pool, state, table[kFactorTables + j]), x);
            if (i < 1) return 0;
            x += dim;
        }
        at = at * count + (i - 1);
    }
    return at + 1;
}

}  // namespace

std::int32_t directMember(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, std::int32_t k,
                          const std::int64_t* tuple) {
    const std::int32_t* table = tableOf(pool, state, q);
    if (table == nullptr || table[1] != k) return -1;
    return static_cast<std::int32_t>(memberAt(pool, state, table, tuple));
}

std::int32_t directSlot(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, std::int32_t e,
                        const double* values, std::int32_t depth) {
    const std::int32_t* table = tableOf(pool, state, q);
    if (table == nullptr || table[3] < 0 || e < 1) return DIRECT_NONE;
    const std::int32_t k = table[1];
    if (depth < k) return DIRECT_NONE;
    const std::int64_t p = memberAt(pool, state, table, values + (depth - k));
    if (p < 1) return -1;
    const std::int64_t v = std::int64_t{table[2]} + (p - 1) * table[3] + e - 1;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -1, 2147483647));
}
