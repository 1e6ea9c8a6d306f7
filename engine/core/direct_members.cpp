#include "engine/core/direct_members.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/pool.h"
#include "engine/core/set_tables.h"

namespace {

// A table spans at most this many combinations per member (and a few to spare for small
// sets): beyond, it would cost more memory than the slots of the hash it stands in for.
constexpr std::int64_t kCombinationsPerMember = 4;
constexpr std::int64_t kSpare = 64;
constexpr std::int32_t kMaxPositions = 8;

// Table block: [members at build, k, variable base, attributes (-1: the slots are not
// plain), size of each position..., entries...]
constexpr std::int64_t kSizes = 4;
constexpr std::int64_t kHeader = kSizes + kMaxPositions;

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

// The table of set q; false when q takes none or the pool has no room for it.
bool build(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int32_t& h) {
    h = 0;
    if (settab::get(pool, state, &KSMTYPE::SETREADY, q) < 1 ||
        settab::get(pool, state, &KSMTYPE::SETKIND, q) < 0 ||
        settab::get(pool, state, &KSMTYPE::SETSLOTCNT, q) < 1)
        return false;
    const std::int32_t k = settab::positions(pool, state, q);
    const std::int32_t n = settab::count(pool, state, q);
    if (k < 1 || k > kMaxPositions || n < 1) return false;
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
    std::copy(sizes.begin(), sizes.end(), table + kSizes);
    std::int32_t* entry = table + kHeader;
    std::fill_n(entry, combinations, 0);
    bool clean = true;
    for (std::int32_t m = 1; m <= n && clean; ++m) {
        const std::int32_t* t = tuples + std::int64_t{m - 1} * k;
        std::int64_t at = 0;
        for (std::int32_t j = 0; j < k; ++j) {
            const std::int32_t v = t[j], size = sizes[static_cast<std::size_t>(j)];
            clean = clean && v >= 1 && v <= size;
            at = at * size + (v - 1);
        }
        // The first member of a tuple stored twice is the one the hash finds.
        if (clean && entry[at] == 0) entry[at] = m;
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
        if (build(pool, state, q, h)) {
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

std::int32_t directMember(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, std::int32_t k,
                          const std::int64_t* tuple) {
    const std::int32_t* table = tableOf(pool, state, q);
    if (table == nullptr || table[1] != k) return -1;
    std::int64_t at = 0;
    for (std::int32_t j = 0; j < k; ++j) {
        const std::int32_t size = table[kSizes + j];
        const std::int64_t v = tuple[j];
        if (v < 1 || v > size) return 0;
        at = at * size + (v - 1);
    }
    return table[kHeader + at];
}

std::int32_t directSlot(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, std::int32_t e,
                        const double* values, std::int32_t depth) {
    const std::int32_t* table = tableOf(pool, state, q);
    if (table == nullptr || table[3] < 0 || e < 1) return DIRECT_NONE;
    const std::int32_t k = table[1];
    if (depth < k) return DIRECT_NONE;
    const double* x = values + (depth - k);
    std::int64_t at = 0;
    for (std::int32_t j = 0; j < k; ++j) {
        const std::int32_t size = table[kSizes + j];
        const double v = x[j];
        // Rounded half away from zero, as index values are taken.
        if (!(std::fabs(v) < 2147483647.0)) return -1;
        auto i = static_cast<std::int64_t>(v);
        const double rest = v - static_cast<double>(i);
        if (rest >= 0.5) ++i;
        else if (rest <= -0.5) --i;
        if (i < 1 || i > size) return -1;
        at = at * size + (i - 1);
    }
    const std::int32_t p = table[kHeader + at];
    if (p < 1) return -1;
    const std::int64_t v = std::int64_t{table[2]} + std::int64_t{p - 1} * table[3] + e - 1;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -1, 2147483647));
}
