/*
 * Turns index values on an evaluator's stack into set members, attribute elements and generated
 * rows, compares texts, and keeps the records of errors that are reported later. The set lookups
 * read int32 pool blocks through helpers that answer 0 for a missing block or an index past its
 * end, so results are tested for being below 1. MEMBERPOS finds the member number p and leaves the
 * step from p to a variable to memberSlot, which a caller that knows p can use alone. EVALERRSAVE
 * and EVALERRLOAD must agree on one record layout: six entries in each of two blocks, records
 * numbered from 1.
 */
#include "engine/eval/evaluator_support.h"

#include <algorithm>
#include <cmath>

#include "engine/core/direct_members.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/core/symtab.h"

namespace {

// An int32 pool block looked up once, for loops that read it many times.
struct IntBlock {
    const std::int32_t* data = nullptr;
    std::int64_t size = 0;
    // Holds a plain pointer into the pool, so an IntBlock must not be kept across a call that can
    // move pool blocks.
    IntBlock(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
        if (h < 1 || h > KSM_MAXHANDLES) return;
        data = blockPtr<std::int32_t>(pool, state, h);
        size = state->BLKSIZE[h];
    }
    // Element i (1-based); 0 past either end or without a block.
    std::int32_t at(std::int64_t i) const { return i >= 1 && i <= size ? data[i - 1] : 0; }
};

// Element i (1-based) of an int32 pool block; 0 when the block does not exist.
std::int32_t word(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int64_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1) return 0;
    if (i > state->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

// Half away from zero, as index values are taken everywhere. Indexes are whole numbers
// of int32 range: there the rounding is done without a library call.
std::int64_t roundIndex(double v) {
    // NaN and infinities fail this test too, so the cast below sees only values that fit.
    if (std::fabs(v) < 2147483647.0) {
        // The cast drops the fraction toward zero and rest keeps the sign of v: 2.5 gives i = 2,
        // rest 0.5 and the answer 3; -2.5 gives -2, -0.5 and -3.
        auto i = static_cast<std::int64_t>(v);
        const double rest = v - static_cast<double>(i);
        if (rest >= 0.5) ++i;
        else if (rest <= -0.5) --i;
        return i;
    }
    const double r = std::round(v);
    // Anything beyond the int32 range is held at its end with the sign kept. NaN compares false
    // both times and so comes out as 2147483647, which a range test against a member count can
    // then reject.
    if (!(std::fabs(r) < 2147483647.0)) return r < 0 ? -2147483647LL : 2147483647LL;
    return static_cast<std::int64_t>(r);
}

// The parents of set q lie between its start and the start of set q + 1: starts 4 and 6 mean
// dimension 2. A primitive set has no parents, so both starts agree and the answer is 0. The last
// set therefore needs an entry after its own, which is why q + 1 is held against SETCAP.
std::int32_t setDimension(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    const std::int32_t start = word(pool, state, state->SETPARENTSTART, q);
    if (q + 1 > state->SETCAP) return 0;
    return std::max(0, word(pool, state, state->SETPARENTSTART, q + 1) - start);
}

// Counts in the same way from the start of the next set, but where there is no next entry the end
// of the attribute table closes the range: first = 8 with 10 attributes gives 11 - 8 = 3.
std::int32_t attributesOn(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    const std::int32_t first = word(pool, state, state->SETATTRSTART, q);
    std::int32_t next = state->SYMTABS[SYMKIND_ATTR].COUNT + 1;
    if (q + 1 <= state->SETCAP && state->SETATTRSTART >= 1)
        next = word(pool, state, state->SETATTRSTART, q + 1);
    return std::max(0, next - first);
}

std::int32_t memberCount(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    return word(pool, state, state->SETCOUNT, q);
}

// Member number (1-based) of a derived, listed set whose tuples are tuple[0..k-1]; 0 when
// absent. The tuple block holds k positions per member.
std::int32_t findTuple(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, std::int32_t k,
                       const std::int64_t* tuple) {
    // Divides by k, so k must be at least 1; MEMBERPOS comes here only for derived sets.
    const std::int32_t h = word(pool, state, state->SETTUPLEBLK, q);
    const std::int32_t n = memberCount(pool, state, q);
    if (h < 1 || h > KSM_MAXHANDLES || n < 1) return 0;
    const std::int64_t avail = state->BLKSIZE[h] / k;
    const std::int32_t* t = blockPtr<std::int32_t>(pool, state, h);
    // The smaller of the recorded count and what the block can hold, so a count larger than the
    // block does not lead the scan past its end.
    const std::int64_t members = std::min<std::int64_t>(n, avail);
    for (std::int64_t m = 0; m < members; ++m) {
        bool same = true;
        for (std::int32_t i = 0; i < k && same; ++i) same = t[m * k + i] == tuple[i];
        if (same) return static_cast<std::int32_t>(m + 1);
    }
    return 0;
}

// Member number of a listed set's tuple through the set's member hash, the same probe
// as its look-up; 0 when the hash does not give it (no hash, or the tuple not found),
// and the caller then searches the member list. Reads only, so workers may call it.
std::int32_t hashedTuple(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, std::int32_t k,
                         const std::int64_t* tuple) {
    const std::int32_t sh = word(pool, state, state->SETSLOTBLK, q);
    const std::int32_t th = word(pool, state, state->SETTUPLEBLK, q);
    const std::int32_t n = memberCount(pool, state, q);
    const std::int32_t sc = word(pool, state, state->SETSLOTCNT, q);
    if (sh < 1 || sh > KSM_MAXHANDLES || th < 1 || th > KSM_MAXHANDLES || n < 1 || sc < 1 ||
        k < 1 || k > 64)
        return 0;
    // A slot count larger than the block is cut to the block's size, which keeps each probe below
    // inside it.
    const auto slotCount = static_cast<std::int32_t>(std::min<std::int64_t>(sc, state->BLKSIZE[sh]));
    const std::int64_t members = std::min<std::int64_t>(n, state->BLKSIZE[th] / k);
    if (slotCount < 1) return 0;
    std::int32_t key[64];
    for (std::int32_t i = 0; i < k; ++i) {
        // The keys are int32 while the tuple is int64: a position that would not survive the
        // narrowing cannot belong to a member, and 0 is answered before the cast.
        if (tuple[i] < 1 || tuple[i] > 2147483647) return 0;
        key[i] = static_cast<std::int32_t>(tuple[i]);
    }
    const std::int32_t* slots = blockPtr<std::int32_t>(pool, state, sh);
    const std::int32_t* tuples = blockPtr<std::int32_t>(pool, state, th);
    std::int32_t d = k, size = slotCount, slot = 1;
    HASHILIST(key, &d, &size, &slot);
    if (slot < 1 || slot > slotCount) return 0;
    // HASHILIST gives a 1-based slot. From there the probe goes on slot by slot and wraps at the
    // end; a zero slot ends the chain, and the loop bound ends it when the table is full.
    std::int32_t h = slot - 1;
    for (std::int32_t probe = 0; probe < slotCount; ++probe) {
        const std::int32_t e = slots[h];
        if (e == 0) return 0;
        // Entry e is a member number, so its tuple starts at (e - 1) * k: e = 3 with k = 2
        // compares positions 4 and 5. An entry outside 1..members is passed over without ending
        // the chain.
        if (e >= 1 && e <= members && std::equal(key, key + k, tuples + std::int64_t{e - 1} * k))
            return e;
        h = h + 1 == slotCount ? 0 : h + 1;
    }
    return 0;
}

const char* blockChars(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    if (h < 1 || h > KSM_MAXHANDLES || state->BLKSIZE[h] < 1) return nullptr;
    return blockPtr<const char>(pool, state, h);
}

void nameOf(std::int32_t* pool, KSMTYPE* state, std::int32_t kind, std::int32_t* i, char* name,
            std::int32_t* len) {
    // Leaves name untouched and sets len to 0 when i is outside the table or the table has no name
    // block, so callers have to look at len before they use name.
    const SYMTAB& table = state->SYMTABS[kind];
    if (*i < 1 || *i > symbolCount(*state, kind) || table.NAMEBLK < 1) {
        *len = 0;
        return;
    }
    GETNAME(blockPtr<const char>(pool, state, table.NAMEBLK), i, name, len);
}

}  // namespace

std::int32_t memberSlot(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int64_t p,
                        std::int32_t e) {
    // A member that @INSERT added has its elements where its slot list says, until the
    // variable layout is rebuilt.
    const std::int32_t inserted = word(pool, state, state->SETINSCOUNT, q);
    // Inserted members are numbered after the listed ones. With 7 members of which 2 are inserted,
    // p = 7 is entry 2 of the slot list; if that entry is 40, element 3 is variable 42.
    const std::int32_t listed = memberCount(pool, state, q) - inserted;
    if (inserted > 0 && p > listed) {
        const std::int32_t map = word(pool, state, state->SETINSMAP, q);
        const std::int32_t first = word(pool, state, map, p - listed);
        return first >= 1 ? first + e - 1 : MEMBER_ABSENT;
    }
    // Elements of one member lie side by side, members one after another: base 10, 2 attributes, p
    // = 3 and e = 2 give 10 + 2 * 2 + 2 - 1 = 15. The sum is taken in 64 bits and clamped so that
    // the narrowing cannot wrap round to a valid-looking slot.
    const std::int64_t v = std::int64_t{word(pool, state, state->SETVARBASE, q)} +
                           (p - 1) * attributesOn(pool, state, q) + e - 1;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -1, 2147483647));
}

extern "C" {

void MEMBERPOS(std::int32_t* pool, KSMTYPE* state, std::int32_t* e, std::int32_t* q,
               std::int32_t* mode, const double* values, const std::int32_t* kinds,
               std::int32_t* depth, std::int32_t* pos) {
    const std::int32_t set = *q;
    if (set < 1 || set > state->NUMSETS) {
        *pos = MEMBER_NOSET;
        return;
    }
    // A stored set of few absent combinations gives an element's slot by direct address.
    if (*e > 0)
        if (const std::int32_t slot = directSlot(pool, state, set, *e, values, *depth); slot != DIRECT_NONE) {
            *pos = slot;
            return;
        }
    const std::int32_t k = setDimension(pool, state, set);
    const std::int32_t top = *depth;
    std::int64_t p = 0;
    // A primitive set is addressed by the top entry alone. The kind is tested before the range, so
    // in mode 1 a wrong kind is reported even when the number would also be out of range.
    if (k == 0) {
        if (top < 1) {
            *pos = MEMBER_ABSENT;
            return;
        }
        p = roundIndex(values[top - 1]);
        if (*mode == 1 && kinds[top - 1] >= 0) {
            *pos = MEMBER_BADKIND;
            return;
        }
        if (p < 1 || p > memberCount(pool, state, set)) {
            *pos = MEMBER_ABSENT;
            return;
        }
    } else {
        // The tuple buffer below holds 64 positions, and the k entries must really be on the
        // stack.
        if (top < k || k > 64) {
            *pos = MEMBER_ABSENT;
            return;
        }
        std::int64_t tuple[64];
        // Entry i of the tuple comes from values[top - k + i], first index deepest: top = 5 and k
        // = 2 read values[3] and values[4].
        for (std::int32_t i = 0; i < k; ++i) tuple[i] = roundIndex(values[top - k + i]);
        const std::int32_t pstart = word(pool, state, state->SETPARENTSTART, set);
        if (word(pool, state, state->SETKIND, set) < 0) {
            // Every combination of the parents' members: a mixed-radix number.
            p = 0;
            const IntBlock parents(pool, state, state->SETPARENTS);
            const IntBlock counts(pool, state, state->SETCOUNT);
            for (std::int32_t i = 0; i < k; ++i) {
                const std::int32_t parent = parents.at(std::int64_t{pstart} + i);
                const std::int32_t size = counts.at(parent);
                if (*mode == 1 && kinds[top - k + i] >= 0) {
                    *pos = MEMBER_BADKIND;
                    return;
                }
                if (tuple[i] < 1 || tuple[i] > size) {
                    *pos = MEMBER_ABSENT;
                    return;
                }
                // The last index runs fastest. Parents of 3 and 4 members with tuple (2, 3) give p
                // = 0 * 3 + 1 = 1, then 1 * 4 + 2 = 6, and after the final + 1 member 7 of 12.
                p = p * size + (tuple[i] - 1);
            }
            p += 1;
        } else {
            // The hash answers at once; a tuple it does not give is searched for as well,
            // so that a member entered without the hash is still found.
            p = directMember(pool, state, set, k, tuple);
            // Only a negative answer sends the tuple on to the hash and the list; a 0 from
            // directMember is final and ends as MEMBER_ABSENT.
            if (p < 0) {
                p = hashedTuple(pool, state, set, k, tuple);
                if (p < 1) p = findTuple(pool, state, set, k, tuple);
            }
            if (p < 1) {
                *pos = MEMBER_ABSENT;
                return;
            }
        }
    }
    if (*e > 0) {
        *pos = memberSlot(pool, state, set, p, *e);
        return;
    }
    // Without an ordinal the answer is a list position, not a variable. Member 3 of a derived set
    // with k = 2 starts at entry (3 - 1) * 2 + 1 = 5; a primitive member is counted on from the
    // set's first global member.
    if (k > 0) {
        *pos = static_cast<std::int32_t>((p - 1) * k + 1);
    } else {
        *pos = static_cast<std::int32_t>(word(pool, state, state->SETMEMBERSTART, set) + p - 1);
    }
}

void FINDGENROW(std::int32_t* pool, KSMTYPE* state, std::int32_t* r, const std::int32_t* sets,
                const double* values, std::int32_t* last, std::int32_t* g) {
    *g = 0;
    const std::int32_t d = word(pool, state, state->ROWNIDX, *r);
    const std::int32_t n = state->LASTGENROW;
    if (n < 1 || state->ROWNAMEDROW < 1) return;
    if (d > 0 && (state->ROWINDEXLIST < 1 || state->ROWINDEXSTART < 1)) return;
    if (d > 0 && *last < d) return;
    // The search goes on behind the row found last, so rows asked for in generated order are hit
    // at the first probe. The n probes wrap from n to 1 and visit each row once. The cursor lives
    // in state and is written on each probe, so this lookup is not read-only.
    std::int32_t cursor = state->GENROWCURSOR;
    for (std::int32_t probe = 0; probe < n; ++probe) {
        cursor = cursor >= n || cursor < 0 ? 1 : cursor + 1;
        state->GENROWCURSOR = cursor;
        if (word(pool, state, state->ROWNAMEDROW, cursor) != *r) continue;
        bool match = true;
        if (d > 0) {
            const std::int32_t start = word(pool, state, state->ROWINDEXSTART, cursor);
            const std::int32_t end = word(pool, state, state->ROWINDEXSTART, cursor + 1);
            // A row's index list holds its d set numbers followed by its d index values, hence 2 *
            // d entries. Comparing the sets too keeps apart rows that have equal numbers from
            // different sets.
            match = end - start == 2 * d;
            for (std::int32_t i = 0; i < d && match; ++i) {
                match = word(pool, state, state->ROWINDEXLIST, start + i) == sets[i];
                const double v = values[*last - d + i];
                // Index values are truncated here, not rounded as in MEMBERPOS: 2.9 looks for 2.
                // NaN and values beyond int32 become 0 to keep the cast defined.
                const std::int64_t iv = std::fabs(v) < 2147483647.0 ? static_cast<std::int64_t>(v) : 0;
                match = match && word(pool, state, state->ROWINDEXLIST, start + d + i) == iv;
            }
        }
        if (match) {
            *g = cursor;
            return;
        }
    }
}

std::int32_t TEXTCOMPARE(std::int32_t* pool, KSMTYPE* state, std::int32_t* h1, std::int32_t* h2) {
    // A handle without a block compares as a text of no characters.
    const char* a = blockChars(pool, state, *h1);
    const char* b = blockChars(pool, state, *h2);
    static constexpr char kEmpty[] = "";
    if (!a) a = kEmpty;
    if (!b) b = kEmpty;
    for (std::size_t i = 0;; ++i) {
        const char ca = a[i], cb = b[i];
        // The ends are tested before the wildcards, so a wildcard needs a character opposite it.
        // Wildcards count in either text, and the order of the tests decides mixed cases: "*"
        // against "%" is equal at once.
        if (ca == '\0') return cb == '\0' ? 0 : -1;
        if (cb == '\0') return 1;
        if (ca == '*' || cb == '*') return 0;
        if (ca == '%' || cb == '%') continue;
        // Only ASCII letters are folded. Comparing as unsigned char ranks characters above 127
        // behind the ASCII ones whatever the signedness of char.
        const auto up = [](char c) {
            return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A')
                                          : static_cast<unsigned char>(c);
        };
        if (up(ca) != up(cb)) return up(ca) < up(cb) ? -1 : 1;
    }
}

std::int32_t BLKSTRLEN(std::int32_t* pool, KSMTYPE* state, std::int32_t* h) {
    const char* s = blockChars(pool, state, *h);
    if (!s) return 0;
    // BLKSIZE counts four-byte words here, so the scan stops at the block's end even when no NUL
    // is found.
    const std::int64_t room = state->BLKSIZE[*h] * 4;
    std::int64_t n = 0;
    while (n < room && s[n] != '\0') ++n;
    return static_cast<std::int32_t>(n);
}

std::int32_t EVALERRSAVE(std::int32_t* pool, KSMTYPE* state, std::int32_t* status,
                         std::int32_t* hi, std::int32_t* hd, std::int32_t* count,
                         std::int32_t* cap, std::int32_t* recField, std::int32_t* depth,
                         double* severity) {
    // One capacity serves both blocks and is raised only after both have grown, so a failure in
    // between leaves the old limit in force. The margin grows them early: the first record asks
    // for 24 entries, the second finds 28 >= 24 and asks for 48.
    if (6 * *count + 22 >= *cap) {
        std::int32_t want = 24 * *count + 24;
        std::int32_t ti = BT_INT, td = BT_DOUBLE, n1 = want, n2 = want, s1 = 0, s2 = 0;
        SETBLK(&ti, &n1, pool, state, hi, &s1);
        if (s1 != 0 || n1 < want) return 0;
        SETBLK(&td, &n2, pool, state, hd, &s2);
        if (s2 != 0 || n2 < want) return 0;
        *cap = want;
    }
    const std::int32_t n = ++*count;
    recField[*depth - 1] = n;
    // Taken after the growth, since SETBLK can change where the blocks lie. Record n starts at
    // entry 6 * (n - 1), so record 3 fills entries 12 to 17.
    std::int32_t* iw = blockPtr<std::int32_t>(pool, state, *hi) + 6 * (n - 1);
    iw[0] = *status;
    iw[1] = state->ERRINT1;
    iw[2] = state->ERRINT2;
    iw[3] = state->ERRINT3;
    iw[4] = state->ERRINT4;
    iw[5] = state->LINEMARK;
    double* dw = blockPtr<double>(pool, state, *hd) + 6 * (n - 1);
    dw[0] = state->ERRREAL1;
    dw[1] = state->ERRREAL2;
    dw[2] = state->ERRREAL3;
    dw[3] = state->ERRREAL4;
    dw[4] = state->ERRREAL5;
    dw[5] = *severity;
    return 1;
}

void EVALERRLOAD(std::int32_t* pool, KSMTYPE* state, std::int32_t* status, std::int32_t* hi,
                 std::int32_t* hd, const std::int32_t* recField, std::int32_t* depth,
                 std::int32_t* out) {
    // Number 0 means that the stack entry has no record; status and the message arguments then
    // stay as they were.
    const std::int32_t n = recField[*depth - 1];
    if (n < 1 || *hi < 1 || *hd < 1) {
        *out = 0;
        return;
    }
    const std::int32_t* iw = blockPtr<std::int32_t>(pool, state, *hi) + 6 * (n - 1);
    *status = iw[0];
    state->ERRINT1 = iw[1];
    state->ERRINT2 = iw[2];
    state->ERRINT3 = iw[3];
    state->ERRINT4 = iw[4];
    state->LINEMARK = iw[5];
    const double* dw = blockPtr<double>(pool, state, *hd) + 6 * (n - 1);
    state->ERRREAL1 = dw[0];
    state->ERRREAL2 = dw[1];
    state->ERRREAL3 = dw[2];
    state->ERRREAL4 = dw[3];
    state->ERRREAL5 = dw[4];
    *out = static_cast<std::int32_t>(dw[5]);
}

void GTSCLR(std::int32_t* pool, KSMTYPE* state, std::int32_t* i, char* name, std::int32_t*,
            std::int32_t* len) {
    nameOf(pool, state, SYMKIND_SCALAR, i, name, len);
}

void GTROWN(std::int32_t* pool, KSMTYPE* state, std::int32_t* i, char* name, std::int32_t*,
            std::int32_t* len) {
    nameOf(pool, state, SYMKIND_ROW, i, name, len);
}

double ABSPLUS1(double* x, double* out) {
    *out = std::fabs(*x) + 1;
    return *out;
}
}
