/*
 * Turns the generated rows of a model into postfix code in the scalar store, row after row on the
 * calling thread. The whole-model path puts the objective row first, has the variable types built,
 * allocates the row tables and writes any dummy rows before it walks the row positions. That order
 * matters: the dummy constraint is written through the row tables, and the walk numbers the real
 * constraints from SCDUMMYROW. A positive status ends the walk, and the driver then empties the
 * store and the row-property list.
 */
#include "engine/generate/serial_scalarisation.h"

#include <algorithm>
#include <span>
#include <vector>

#include "engine/compiler/interrupt_polling.h"
#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/pool.h"
#include "engine/generate/bound_loops.h"
#include "engine/generate/row_scalariser.h"
#include "engine/generate/scalar_code.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/store_scalariser.h"
#include "engine/generate/variable_types.h"

namespace scalarise {
namespace {

// Null for a handle out of range or an empty block, so callers test the pointer before they index.
std::int32_t* intBlock(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    if (h < 1 || h > KSM_MAXHANDLES || state->BLKSIZE[h] < 1) return nullptr;
    return blockPtr<std::int32_t>(pool, state, h);
}

// The store's 2 (cannot grow) becomes the driver's 6; any other failure becomes 1.
std::int32_t storeStatus(std::int32_t st) { return st == 0 ? 0 : (st == 2 ? 6 : 1); }

// cap changes only on success; arrays without a capacity field, such as the row tables, pass null.
bool resize(std::int32_t type, std::int32_t n, std::int64_t* array, std::int32_t* cap) {
    std::int32_t st = 0;
    ALLOCARRAY(&type, &n, array, &st);
    if (st != 0) return false;
    if (cap) *cap = n;
    return true;
}

}  // namespace

// Swaps two entries of ROWORDER and mends ROWPOS to match, so the two stay inverse to each other.
// With GENBASE 0, objective row 5 at position 3 and row 2 at position 1, row 5 goes to position 1
// and row 2 to position 3.
void moveObjectiveFirst(std::int32_t* pool, KSMTYPE* state) {
    const std::int32_t obj = state->OBJROW;
    if (obj < 1) return;
    std::int32_t* order = intBlock(pool, state, state->ROWORDER);
    std::int32_t* pos = intBlock(pool, state, state->ROWPOS);
    if (!order || !pos) return;
    const std::int32_t p = pos[obj - 1], first = state->GENBASE + 1;
    // Also true once the objective is first, so a second call changes nothing.
    if (p <= first) return;
    const std::int32_t other = order[first - 1];
    order[first - 1] = obj;
    order[p - 1] = other;
    pos[obj - 1] = first;
    if (other >= 1) pos[other - 1] = p;
}

std::int32_t allocRowTables(KSMTYPE* state, std::int32_t n) {
    // One slot more than the n rows, for the dummy constraint; n = 0 still needs it, as a model
    // without constraints gets that row.
    const std::int32_t count = std::max(n + 1, 1);
    if (!resize(2, count, &state->SCROWBEG, nullptr) || !resize(2, count, &state->SCROWLEN, nullptr) ||
        !resize(1, count, &state->SCROWTYPE, nullptr))
        return 6;
    return 0;
}

// Must run while the store is empty: the start is set to 0, not read from SCINSCOUNT. The two
// words are PUSHNUM and its operand, which APPENDSCALARNUM writes.
std::int32_t writeDummyObjective(std::int32_t* pool, KSMTYPE* state) {
    state->SCOBJSENSE = 1;
    state->SCOBJBEG = 0;
    state->SCOBJLEN = 2;
    const std::int32_t two = 2;
    std::int32_t st = 0;
    RESERVESCALARINS(pool, state, &two, &st);
    if (st != 0) return storeStatus(st);
    appendScalarWord(state, scode::PUSHNUM);
    const double zero = 0.0;
    APPENDSCALARNUM(pool, state, &zero, &st);
    return storeStatus(st);
}

// Needs the row tables, whose first slot it fills. SCDUMMYROW becomes 1 only after the two words
// are reserved. With COLCOUNT 3 and m 0 the code is PUSHVAR 3, the fourth column counted from 0.
std::int32_t writeDummyConstraint(std::int32_t* pool, KSMTYPE* state, std::int32_t m) {
    state->SCDUMMYROW = 0;
    if (state->COLCOUNT >= 1 && m >= 1) return 0;
    const std::int32_t two = 2;
    std::int32_t st = 0;
    RESERVESCALARINS(pool, state, &two, &st);
    if (st != 0) return storeStatus(st);
    state->SCDUMMYROW = 1;
    heapElems<std::int32_t>(state->SCROWBEG)[0] = state->SCINSCOUNT;
    heapElems<std::int32_t>(state->SCROWLEN)[0] = 2;
    heapElems<char>(state->SCROWTYPE)[0] = 'E';
    appendScalarWord(state, scode::PUSHVAR);
    appendScalarWord(state, state->COLCOUNT);
    return 0;
}

// Empty arrays are skipped, so a size of 0 is never requested. The capacities shrink with the
// arrays, so a later append has to reserve room first.
std::int32_t trimStore(KSMTYPE* state) {
    if (state->SCINSCOUNT > 0 && !resize(2, state->SCINSCOUNT, &state->SCINSTR, &state->SCINSCAP))
        return 6;
    if (state->SCNUMCOUNT > 0 &&
        !resize(6, state->SCNUMCOUNT, &state->SCNUMBERS, &state->SCNUMCAP))
        return 6;
    return 0;
}

char rowTypeChar(std::int32_t type) { return type == -1 ? 'G' : (type == 1 ? 'L' : 'E'); }

std::int32_t interruptStatus(std::int32_t interrupt) {
    switch (interrupt) {
    case 2: return 10;
    case 3: return 11;
    default: return 9;
    }
}

}  // namespace scalarise

namespace {

// 1-based read that gives 0 for a missing block or an index outside it.
std::int32_t intAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int32_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || i > state->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

// One row into the store; index keeps the members of sets by bound positions between rows.
void scalarizeOneRow(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, std::int32_t* stage,
                     std::int32_t* property, std::int32_t* rndflag, std::int32_t* status,
                     boundloop::MemberIndex* index) {
    *property = 0;
    *rndflag = 0;
    *stage = -1;
    *status = 0;
    const std::span<const std::int32_t> frame = rowscal::rowFrame(pool, state, *row);
    if (static_cast<std::int32_t>(frame.size()) > rowscal::MAXFRAME) {
        *status = rowscal::FRAME_LONG;
        return;
    }
    // The row is scalarised from its own copy of the frame, not from the span. Any exception, the
    // copy's included, ends here as NO_MEMORY, since the callers are reached through C entry
    // points.
    try {
        const std::vector<std::int32_t> copy(frame.begin(), frame.end());
        std::int32_t start = intAt(pool, state, state->ROWCODESTART, *row);
        std::int32_t len = static_cast<std::int32_t>(copy.size());
        scalarizeRowIndexed(pool, state, &start, copy.data(), &len, stage, property, rndflag, status,
                            index);
    } catch (...) {
        *status = rowscal::NO_MEMORY;
    }
}

std::int32_t serialWalk(std::int32_t* pool, KSMTYPE* state) {
    using namespace scalarise;
    moveObjectiveFirst(pool, state);
    const std::int32_t n = state->LASTGENROW - state->GENBASE;
    std::int32_t st = 0;
    BUILDVTYPEARRAY(pool, state, &st);
    if (st != 0) return st == 1 ? 1 : 6;
    if ((st = allocRowTables(state, n))) return st;
    state->SCOBJSENSE = state->SCOBJBEG = state->SCOBJLEN = 0;
    if (state->OBJROW < 1 && (st = writeDummyObjective(pool, state))) return st;
    // The objective takes a position among the n rows but is not a constraint.
    const std::int32_t m = n - (state->OBJROW >= 1 ? 1 : 0);
    if ((st = writeDummyConstraint(pool, state, m))) return st;

    std::int32_t total = n;
    KSBPOST(state, &total, " Scalarizing model ...");
    // k is the 1-based constraint slot last filled. With a dummy constraint it starts at 1, so the
    // first real constraint goes to slot 2.
    std::int32_t k = state->SCDUMMYROW;
    // One index serves all rows of the walk, so set members looked up for one row can be reused by
    // the next.
    boundloop::MemberIndex index;
    for (std::int32_t pos = state->GENBASE + 1; pos <= state->LASTGENROW; ++pos) {
        std::int32_t done = pos - state->GENBASE;
        KSBUPDT(&done);
        if (const std::int32_t interrupt = POLLROWPROGRESS(state); interrupt > 0)
            return interruptStatus(interrupt);
        // Taken before the row is appended; the growth of SCINSCOUNT from here is the row's
        // length.
        const std::int32_t start = state->SCINSCOUNT;
        std::int32_t row = intAt(pool, state, state->ROWORDER, pos);
        const std::int32_t type = intAt(pool, state, state->ROWTYPECODES, row);
        std::int32_t stage = -1, property = 0, rndflag = 0;
        scalarizeOneRow(pool, state, &row, &stage, &property, &rndflag, &st, &index);
        if (st > 0) return st;
        if (state->GENSTATE >= 0 && state->ROWRNDFLAGS >= 1 && row >= 1 &&
            row <= state->BLKSIZE[state->ROWRNDFLAGS])
            blockPtr<std::int32_t>(pool, state, state->ROWRNDFLAGS)[row - 1] = rndflag;
        if (property > 0) {
            ADDCONPROP(pool, state, &row, &property, &st);
            if (st != 0) return 6;
        }
        // The objective gets its own record and leaves k alone, so the constraint slots have no
        // gap.
        if (row == state->OBJROW) {
            state->SCOBJBEG = start;
            state->SCOBJLEN = state->SCINSCOUNT - start;
            state->SCOBJSENSE = type == -2 ? 1 : -1;
        } else {
            ++k;
            heapElems<std::int32_t>(state->SCROWBEG)[k - 1] = start;
            heapElems<std::int32_t>(state->SCROWLEN)[k - 1] = state->SCINSCOUNT - start;
            heapElems<char>(state->SCROWTYPE)[k - 1] = rowTypeChar(type);
        }
    }
    return trimStore(state);
}

}  // namespace

extern "C" {

void APPENDSCALARINS(std::int32_t*, KSMTYPE* state, const std::int32_t* word) {
    appendScalarWord(state, *word);
}

void SCALARIZEONEROW(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, std::int32_t* stage,
                     std::int32_t* property, std::int32_t* rndflag, std::int32_t* status) {
    // No index is passed, and the row tables, row flags and property list are left to the caller.
    scalarizeOneRow(pool, state, row, stage, property, rndflag, status, nullptr);
}

void SCALARIZEMODEL(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    // Both are emptied first because the walk appends; entries of an earlier run would otherwise
    // stay in front.
    FREECONPROP(state);
    RLSSCALARINS(pool, state);
    *status = serialWalk(pool, state);
    KSBREMV();
    if (*status != 0) {
        RLSSCALARINS(pool, state);
        FREECONPROP(state);
    } else {
        TRIMCONPROP(state);
    }
}

}  // extern "C"
