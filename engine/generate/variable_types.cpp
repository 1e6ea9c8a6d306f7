/*
 * Builds the type, lower bound and upper bound of each generated column, and counts the integer
 * and binary ones. Both entry points allocate the arrays, resolve their pointers through
 * columns(), run fillColumn over the columns and end with fillDummy; BUILDVTYPEARRAY_P does the
 * loop in parallel and can report its time. When allocation fails they return status 2 with both
 * counts at zero.
 */
#include "engine/generate/variable_types.h"

#include <atomic>
#include <cstdio>

#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/timers.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/thread_count.h"

namespace {

// Allocates the three column arrays with COLCOUNT + 1 elements; false when one fails.
bool allocateColumns(KSMTYPE* state) {
    const std::int32_t n = state->COLCOUNT + 1;
    const std::int32_t types[3] = {1, 6, 6};
    std::int64_t* arrays[3] = {&state->SCVARTYPE, &state->SCLOWER, &state->SCUPPER};
    // types[k] belongs to arrays[k], so the two lists must keep the same order.
    for (int k = 0; k < 3; ++k) {
        std::int32_t count = n, status = 0;
        ALLOCARRAY(&types[k], &count, arrays[k], &status);
        if (status != 0) return false;
    }
    return true;
}

struct Columns {
    const std::int32_t* colVar;  // COLVARMAP from GENBASE + 1
    const std::int32_t* isInt;
    const double* lower;
    const double* upper;
    char* type;
    double* lo;
    double* up;
    double infinity;
};

// Call this only after allocateColumns, since the last three pointers are resolved from the
// handles it fills in.
Columns columns(std::int32_t* pool, KSMTYPE* state) {
    return {blockPtr<std::int32_t>(pool, state, state->COLVARMAP) + state->GENBASE,
            blockPtr<std::int32_t>(pool, state, state->VARINTBLK),
            blockPtr<double>(pool, state, state->VARLOWERBLK),
            blockPtr<double>(pool, state, state->VARUPPERBLK),
            heapElems<char>(state->SCVARTYPE),
            heapElems<double>(state->SCLOWER),
            heapElems<double>(state->SCUPPER),
            state->BOUNDLIMIT};
}

// Column j (1-based); returns 0 continuous, 1 integer, 2 binary.
int fillColumn(const Columns& c, std::int32_t j) {
    const std::int32_t v = c.colVar[j - 1];
    double l = c.lower[v - 1], u = c.upper[v - 1];
    // A lower bound of 0 with an upper bound of minus infinity marks a free variable. With
    // infinity 1e20, the pair (0, -1e20) becomes (-1e20, 1e20).
    if (l == 0.0 && u == -c.infinity) {  // free by default
        l = -c.infinity;
        u = c.infinity;
    }
    int kind = 0;
    char t = 'C';
    if (c.isInt[v - 1] != 0) {
        // The test uses the adjusted bounds, so a free integer variable is 'I'; only exact bounds
        // 0 and 1 give 'B'.
        kind = (l == 0.0 && u == 1.0) ? 2 : 1;
        t = kind == 2 ? 'B' : 'I';
    }
    c.type[j - 1] = t;
    c.lo[j - 1] = l;
    c.up[j - 1] = u;
    return kind;
}

// Fills the extra element behind the last column, at 0-based index COLCOUNT; with no columns that
// is element 0.
void fillDummy(KSMTYPE* state) {
    const std::int32_t j = state->COLCOUNT;
    heapElems<char>(state->SCVARTYPE)[j] = 'C';
    heapElems<double>(state->SCLOWER)[j] = 0.0;
    heapElems<double>(state->SCUPPER)[j] = state->BOUNDLIMIT;
}

}  // namespace

extern "C" void BUILDVTYPEARRAY(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    state->INTVARCOUNT = state->BINVARCOUNT = 0;
    if (!allocateColumns(state)) {
        *status = 2;
        return;
    }
    if (state->COLCOUNT > 0) {
        const Columns c = columns(pool, state);
        for (std::int32_t j = 1; j <= state->COLCOUNT; ++j) {
            const int kind = fillColumn(c, j);
            // Binary columns count in both totals: one 'C', one 'I' and one 'B' column give
            // INTVARCOUNT 2 and BINVARCOUNT 1.
            if (kind > 0) ++state->INTVARCOUNT;
            if (kind == 2) ++state->BINVARCOUNT;
        }
    }
    fillDummy(state);
    *status = 0;
}

extern "C" void BUILDVTYPEARRAY_P(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    state->INTVARCOUNT = state->BINVARCOUNT = 0;
    if (!allocateColumns(state)) {
        *status = 2;
        return;
    }
    std::int32_t t0 = 0, t1 = 0;
    CLOCKHS(&t0);
    const std::int32_t n = state->COLCOUNT;
    if (n > 0) {
        const Columns c = columns(pool, state);
        // The counters are the only data the iterations share for writing, as each one stores to
        // its own element j - 1. Relaxed order is enough because the totals are read after the
        // barrier that ends the loop.
        std::atomic<std::int32_t> ints{0}, bins{0};
        // The loop goes parallel only above 100 columns: 100 run on one thread, 101 on the team.
        const int threads = GETNUMTHREADS(state);
#pragma omp parallel for schedule(static) num_threads(threads) if (n > 100)
        for (std::int32_t j = 1; j <= n; ++j) {
            const int kind = fillColumn(c, j);
            if (kind > 0) ints.fetch_add(1, std::memory_order_relaxed);
            if (kind == 2) bins.fetch_add(1, std::memory_order_relaxed);
        }
        state->INTVARCOUNT = ints.load();
        state->BINVARCOUNT = bins.load();
    }
    CLOCKHS(&t1);
    if (state->TRACELEVEL > 0) {
        char line[80];
        // The clock difference is divided by 100, so 250 ticks print as 2.50.
        const int len = std::snprintf(line, sizeof line, " Buildvtypearray loop time: %.2f",
                                      (t1 - t0) / 100.0);
        PUTLINE(state, &state->CUROUTPUT, line, len);
        std::int32_t one = 1;
        PUTBLANKS(state, &state->CUROUTPUT, &one);
        PRINTB();
    }
    fillDummy(state);
    *status = 0;
}
