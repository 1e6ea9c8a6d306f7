// Checked access to the per-set tables (SETTABLES) for the set routines: entry q of each
// per-set block, the lists those entries start, and a set's shape. A table or an entry
// that does not exist reads as 0, so a half-built model never faults a reader.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"

namespace settab {

// Longest member tuple and most direct parents of one set.
inline constexpr std::int32_t MAXDIM = 48;

using Table = std::int32_t KSMTYPE::*;

inline bool holds(const KSMTYPE* s, std::int32_t h) {
    return h > 0 && h <= KSM_MAXHANDLES && s->BLKSIZE[h] > 0;
}

// Entry i (1-based) of int32 block h, 0 when it does not exist.
inline std::int32_t word(std::int32_t* pool, const KSMTYPE* s, std::int32_t h, std::int64_t i) {
    if (!holds(s, h) || i < 1 || i > s->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, s, h)[i - 1];
}

// Entry q of a per-set table.
inline std::int32_t get(std::int32_t* pool, const KSMTYPE* s, Table t, std::int32_t q) {
    if (q < 1 || q > s->SETCAP) return 0;
    return word(pool, s, s->*t, q);
}

// Writes entry q of a per-set table; false when the table has no such entry.
inline bool put(std::int32_t* pool, KSMTYPE* s, Table t, std::int32_t q, std::int32_t v) {
    const std::int32_t h = s->*t;
    if (q < 1 || q > s->SETCAP || !holds(s, h) || q > s->BLKSIZE[h]) return false;
    blockPtr<std::int32_t>(pool, s, h)[q - 1] = v;
    return true;
}

inline bool isSet(const KSMTYPE* s, std::int32_t q) {
    return q >= 1 && q <= s->NUMSETS && q <= s->SETCAP;
}

// Range start(q) .. start(q+1)-1 of a list indexed by a per-set start table; empty when
// the next entry is missing.
struct Range {
    std::int32_t first = 0;
    std::int32_t count = 0;
};

inline Range range(std::int32_t* pool, const KSMTYPE* s, Table start, std::int32_t q) {
    if (q < 1 || q + 1 > s->SETCAP) return {};
    const std::int32_t a = get(pool, s, start, q);
    const std::int32_t b = get(pool, s, start, q + 1);
    if (a < 1 || b <= a) return {a, 0};
    return {a, b - a};
}

// Number of index positions of q (0 for a primitive set).
inline std::int32_t positions(std::int32_t* pool, const KSMTYPE* s, std::int32_t q) {
    return range(pool, s, &KSMTYPE::SETPARENTSTART, q).count;
}

inline bool primitive(std::int32_t* pool, const KSMTYPE* s, std::int32_t q) {
    return positions(pool, s, q) == 0;
}

inline std::int32_t dimension(std::int32_t* pool, const KSMTYPE* s, std::int32_t q) {
    return std::max(1, positions(pool, s, q));
}

// The primitive set of index position j (1-based) of q; q itself for a primitive set.
inline std::int32_t positionSet(std::int32_t* pool, const KSMTYPE* s, std::int32_t q,
                                std::int32_t j) {
    const Range r = range(pool, s, &KSMTYPE::SETPARENTSTART, q);
    if (r.count == 0) return q;
    return word(pool, s, s->SETPARENTS, std::int64_t{r.first} + j - 1);
}

// The direct parents of q in declaration order. A derived set whose dependency list was
// never written depends on the primitive sets of its positions.
inline std::vector<std::int32_t> parents(std::int32_t* pool, const KSMTYPE* s, std::int32_t q) {
    std::vector<std::int32_t> out;
    const Range deps = range(pool, s, &KSMTYPE::SETDEPSTART, q);
    for (std::int32_t i = 0; i < deps.count; ++i)
        out.push_back(word(pool, s, s->SETDEPLIST, std::int64_t{deps.first} + i));
    if (out.empty()) {
        const std::int32_t n = positions(pool, s, q);
        for (std::int32_t j = 1; j <= n; ++j) out.push_back(positionSet(pool, s, q, j));
    }
    return out;
}

// Attributes defined on q: the next set's attribute start less q's own.
inline std::int32_t attributes(std::int32_t* pool, const KSMTYPE* s, std::int32_t q) {
    const std::int32_t first = get(pool, s, &KSMTYPE::SETATTRSTART, q);
    std::int32_t next = s->SYMTABS[SYMKIND_ATTR].COUNT + 1;
    if (q + 1 <= s->SETCAP && holds(s, s->SETATTRSTART) && q + 1 <= s->BLKSIZE[s->SETATTRSTART])
        next = get(pool, s, &KSMTYPE::SETATTRSTART, q + 1);
    if (first < 1) return 0;
    return std::max(0, next - first);
}

inline std::int32_t count(std::int32_t* pool, const KSMTYPE* s, std::int32_t q) {
    return get(pool, s, &KSMTYPE::SETCOUNT, q);
}

// The trimmed name in slot n of a 64-character name block (8-byte elements).
inline std::string_view slotName(std::int32_t* pool, const KSMTYPE* s, std::int32_t block,
                                 std::int32_t n) {
    if (!holds(s, block) || n < 1 || std::int64_t{n} * 16 > s->BLKSIZE[block]) return {};
    const char* p = blockPtr<char>(pool, s, block) + std::int64_t{n - 1} * 64;
    std::size_t len = 64;
    while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\0')) --len;
    return {p, len};
}

// Name of member n of the member-name table.
inline std::string_view memberName(std::int32_t* pool, const KSMTYPE* s, std::int32_t n) {
    if (n < 1 || n > s->MEMBERCOUNT) return {};
    return slotName(pool, s, s->MEMBERNAMES, n);
}

// The index tuple of member k of q (one member position per index position) into out;
// returns the dimension. Stored tuples are read from the set's store; a dense set without
// one counts its members over its positions, the last position fastest.
inline std::int32_t memberTuple(std::int32_t* pool, const KSMTYPE* s, std::int32_t q,
                                std::int32_t k, std::int32_t* out) {
    const std::int32_t d = dimension(pool, s, q);
    if (primitive(pool, s, q)) {
        out[0] = k;
        return d;
    }
    const std::int32_t store = get(pool, s, &KSMTYPE::SETTUPLEBLK, q);
    const bool stored = holds(s, store) && std::int64_t{k} * d <= s->BLKSIZE[store];
    if (stored || get(pool, s, &KSMTYPE::SETKIND, q) >= 0) {
        for (std::int32_t j = 0; j < d; ++j) out[j] = word(pool, s, store, std::int64_t{k - 1} * d + j + 1);
        return d;
    }
    std::int64_t m = std::int64_t{k} - 1;
    for (std::int32_t j = d; j >= 1; --j) {
        const std::int64_t size = std::max(1, count(pool, s, positionSet(pool, s, q, j)));
        out[j - 1] = static_cast<std::int32_t>(m % size + 1);
        m /= size;
    }
    return d;
}

}  // namespace settab
