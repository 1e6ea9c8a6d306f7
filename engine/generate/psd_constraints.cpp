/*
 * Turns the matrices listed in POSDLIST into positive semi-definite rows at the end of the scalar
 * model's store. ADDPOSDROWS finds the set that owns a matrix attribute, lists its members as
 * index pairs, classifies their layout and writes one EP_POSD row of triplets. A dense matrix also
 * gets an equality row for each mirrored pair, because its triplets carry just the lower half. The
 * row tables are filled at a running row number k, while the instruction words go to SCINSTR at
 * SCINSCOUNT. CLASSIFYMATRIXSET runs the layout test alone and adds no rows.
 */
#include "engine/generate/psd_constraints.h"

#include <algorithm>
#include <map>
#include <climits>
#include <utility>
#include <vector>

#include "engine/core/accessors.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/generate/scalar_code.h"
#include "engine/generate/scalar_store.h"
#include "engine/messages/message_format.h"

namespace {

struct Member {
    std::int32_t i, j;  // 1-based row and column positions
};

// Index pairs of the members of a two-dimensional set over equal parents; empty when the
// set is not such a set. n receives the parents' member count.
std::vector<Member> squareMembers(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                                  std::int32_t& n) {
    // n stays 0 on the early returns below. The parents are compared by member count alone, so two
    // different sets of equal size also pass.
    n = 0;
    if (!settab::isSet(state, q) || settab::positions(pool, state, q) != 2) return {};
    const std::int32_t p1 = settab::positionSet(pool, state, q, 1);
    const std::int32_t p2 = settab::positionSet(pool, state, q, 2);
    const std::int32_t n1 = settab::get(pool, state, &KSMTYPE::SETCOUNT, p1);
    const std::int32_t n2 = settab::get(pool, state, &KSMTYPE::SETCOUNT, p2);
    if (n1 != n2 || n1 < 1) return {};
    n = n1;
    const std::int32_t count = settab::get(pool, state, &KSMTYPE::SETCOUNT, q);
    std::vector<Member> members;
    members.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // Member k lands at index k - 1. addRows depends on this order when it computes a member's
    // variable from its index.
    for (std::int32_t k = 1; k <= count; ++k) {
        std::int32_t tuple[settab::MAXDIM] = {}, dim = 0, qq = q, kk = k;
        SETTUPLE(pool, state, &qq, &kk, &dim, tuple);
        if (dim != 2) return {};
        members.push_back({tuple[0], tuple[1]});
    }
    return members;
}

std::int32_t classify(const std::vector<Member>& members, std::int32_t n) {
    // An empty list would otherwise leave both flags true and pass as a lower triangle.
    if (members.empty()) return 0;
    // n * n distinct pairs over n x n are every combination.
    if (static_cast<std::int64_t>(members.size()) == std::int64_t{n} * n) return 1;
    // A triangle need not be full: one member on the wrong side of the diagonal is what rules it
    // out. Members (1,1) and (2,2) with n = 2 keep both flags and count as lower; adding (1,2)
    // leaves just upper.
    bool lower = true, upper = true;
    for (const Member& m : members) {
        lower = lower && m.i >= m.j;
        upper = upper && m.i <= m.j;
    }
    return lower ? 2 : upper ? 3 : 0;
}

// Constraint tables of at least `count` entries.
bool ensureRows(KSMTYPE* state, std::int32_t count) {
    // Element types in the order of the arrays: type 2 for the two read as 32-bit integers, 1 for
    // the one read as char.
    const std::int32_t types[3] = {2, 2, 1};
    std::int64_t* arrays[3] = {&state->SCROWBEG, &state->SCROWLEN, &state->SCROWTYPE};
    for (int a = 0; a < 3; ++a) {
        std::int32_t n = count, status = 0;
        ALLOCARRAY(&types[a], &n, arrays[a], &status);
        if (status != 0) return false;
    }
    return true;
}

bool reserveWords(std::int32_t* pool, KSMTYPE* state, std::int64_t words) {
    // The 64-bit count is bounded before the cast below, which would otherwise cut it off.
    if (words > INT32_MAX - 8003) return false;
    std::int32_t n = static_cast<std::int32_t>(words), status = 0;
    RESERVESCALARINS(pool, state, &n, &status);
    return status == 0;
}

void setRow(KSMTYPE* state, std::int32_t k, std::int32_t begin, std::int32_t length, char type) {
    heapElems<std::int32_t>(state->SCROWBEG)[k - 1] = begin;
    heapElems<std::int32_t>(state->SCROWLEN)[k - 1] = length;
    heapElems<char>(state->SCROWTYPE)[k - 1] = type;
}

std::int32_t addRows(std::int32_t* pool, KSMTYPE* state) {
    // k is the number of the last row in use, with the objective row not counted. New rows are
    // written at ++k, and setRow takes that 1-based number.
    std::int32_t k = state->LASTGENROW - state->GENBASE + state->SCDUMMYROW -
                     (state->OBJROW != 0 ? 1 : 0);
    if (state->POSDCOUNT > 0) {
        if (!ensureRows(state, k + state->POSDCOUNT)) return 1;
        for (std::int32_t p = 1; p <= state->POSDCOUNT; ++p) {
            const std::int32_t a = settab::word(pool, state, state->POSDLIST, p);
            std::int32_t q = 0;
            // The owner is the first set whose attribute range contains a.
            for (std::int32_t s = 1; s <= state->NUMSETS && q == 0; ++s) {
                const settab::Range r = settab::range(pool, state, &KSMTYPE::SETATTRSTART, s);
                if (a >= r.first && a < r.first + r.count) q = s;
            }
            std::int32_t n = 0;
            const std::vector<Member> members = squareMembers(pool, state, q, n);
            const std::int32_t layout = classify(members, n);
            if (layout == 0) return 2;
            state->POSDDIMSUM += n;
            const settab::Range attrs = settab::range(pool, state, &KSMTYPE::SETATTRSTART, q);
            const std::int32_t varBase = settab::get(pool, state, &KSMTYPE::SETVARBASE, q);
            // 0-based column of each member, -1 when it is none of the scalar model's.
            std::vector<std::int32_t> cols(members.size(), -1);
            for (std::size_t m = 0; m < members.size(); ++m) {
                // Variables are laid out member by member, each holding all attributes of the set.
                // With a = 11, varBase = 100, attrs.first = 10 and attrs.count = 3, the member at
                // m = 2 is variable 11 + 100 - 10 + 6 = 107.
                const std::int64_t v = std::int64_t{a} + varBase - attrs.first +
                                       static_cast<std::int64_t>(m) * attrs.count;
                if (v < 1 || v > INT32_MAX) return 2;
                const std::int32_t pos = settab::word(pool, state, state->VARCOLPOS, v);
                const std::int32_t c = pos - state->GENBASE - 1;
                if (c < 0 || c >= state->COLCOUNT) return 2;
                cols[m] = c;
            }
            const std::int64_t e = static_cast<std::int64_t>(members.size());
            // Room for a three-word header and a triplet for each member, an upper bound because a
            // dense matrix skips some.
            if (!reserveWords(pool, state, 3 * e + 3)) return 1;
            const std::int32_t begin = state->SCINSCOUNT;
            appendScalarWord(state, scode::EP_POSD);
            appendScalarWord(state, n);
            // Holds the place of the triplet count, which is known after the loop.
            appendScalarWord(state, 0);
            std::int32_t t = 0;
            for (std::size_t m = 0; m < members.size(); ++m) {
                const Member& mm = members[m];
                // Triplets always describe the lower triangle: a dense matrix drops members above
                // the diagonal, and an upper one has its indices swapped so that row >= column.
                if (layout == 1 && mm.i < mm.j) continue;
                const bool swap = layout == 3;
                appendScalarWord(state, cols[m]);
                appendScalarWord(state, (swap ? mm.j : mm.i) - 1);
                appendScalarWord(state, (swap ? mm.i : mm.j) - 1);
                ++t;
            }
            // A dense 2 x 2 matrix keeps (1,1), (2,1) and (2,2), so t = 3 and the row is 12 words
            // long.
            heapElems<std::int32_t>(state->SCINSTR)[begin + 2] = t;
            setRow(state, ++k, begin, 3 * t + 3, 'G');
            if (layout != 1) continue;
            // Finds the mirror of a member by its index pair, whatever order the set lists them
            // in.
            std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> where;
            for (std::size_t m = 0; m < members.size(); ++m)
                where[{members[m].i, members[m].j}] = m;
            for (std::size_t m = 0; m < members.size(); ++m) {
                const Member& mm = members[m];
                // One row for each pair, taken from below the diagonal: X(i,j) minus X(j,i). A
                // dense matrix with n = 3 adds three.
                if (mm.i <= mm.j) continue;
                const auto other = where.find({mm.j, mm.i});
                if (other == where.end()) return 2;
                // Covers this row plus one for each matrix still to come, so the next EP_POSD row
                // finds its table entry without another call.
                if (!ensureRows(state, k + 1 + (state->POSDCOUNT - p))) return 1;
                if (!reserveWords(pool, state, 5)) return 1;
                const std::int32_t start = state->SCINSCOUNT;
                for (std::int32_t w : {scode::PUSHVAR, cols[m], scode::PUSHVAR,
                                       cols[other->second], scode::MINUS})
                    appendScalarWord(state, w);
                setRow(state, ++k, start, 5, 'E');
                ++state->POSDSYMROWS;
            }
        }
    }
    // Trim the tables to what was used; a failed shrink keeps the larger arrays.
    if (k > 0 && state->SCROWBEG != 0) ensureRows(state, k);
    if (state->SCINSTR != 0) {
        std::int32_t type = 2, n = std::max(state->SCINSCOUNT, 1), status = 0;
        ALLOCARRAY(&type, &n, &state->SCINSTR, &status);
        // The recorded capacity changes only when the resize worked, so it keeps matching the
        // array.
        if (status == 0) state->SCINSCAP = n;
    }
    return 0;
}

}  // namespace

extern "C" std::int32_t CLASSIFYMATRIXSET(std::int32_t* pool, KSMTYPE* state,
                                          const std::int32_t* set) {
    try {
        std::int32_t n = 0;
        const std::vector<Member> members = squareMembers(pool, state, *set, n);
        return classify(members, n);
    } catch (...) {
        return 0;
    }
}

// Exceptions such as a failed vector allocation end here as status 1 and do not cross the C
// interface.
extern "C" void ADDPOSDROWS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    try {
        *status = addRows(pool, state);
    } catch (...) {
        *status = 1;
    }
}
