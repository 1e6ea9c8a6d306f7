/*
 * Closes the gap between scalar and vector variables in the per-variable blocks, gives a variable
 * its starting bounds, and turns the declared sets and all-different groups into grouped 0-based
 * arrays for the solver library. Everything works on pool blocks reached through handles in the
 * state: indices in the model are 1-based, and a handle of 0 means no block. The slide also lowers
 * stored variable indices by the distance moved. The two array builders translate variables to
 * columns through VARCOLPOS less GENBASE, so the columns must be placed before they run. They
 * report through a status, and loadSets and loadAllDifferent pass the finished arrays on and
 * release the temporary ones.
 */
#include "engine/compiler/generator_support.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/generate/thread_count.h"

namespace {

constexpr std::int32_t SYMKIND_VARSET = 7;
// Found in ALLDIFFLOW when a group came without a value range; BUILDALLDIFFARRAYS then derives the
// range from the group's size.
constexpr std::int32_t NOT_GIVEN = 2147483640;

template <class T>
T* elems(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    // An unset handle gives null, which lets callers test for a missing block instead of computing
    // an address from handle 0.
    return h > 0 ? blockPtr<T>(pool, state, h) : nullptr;
}

// Resizes (or creates) block h to n elements of type; false when the pool is short.
bool sizeBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t n,
               std::int32_t& h) {
    // At least one element is requested, so an empty list still ends up with a real block and a
    // non-null address.
    std::int32_t t = type, count = n < 1 ? 1 : n, status = 0;
    SETBLK(&t, &count, pool, state, &h, &status);
    // A block cut to the free memory holds less than asked: as short as no block.
    return status == BLK_DONE;
}

void traceLine(KSMTYPE* state, const std::string& text) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
    PRINTB();
}

// Below this many entries, or a slide shorter than this, one thread copies everything.
constexpr std::int64_t kParallelSlide = std::int64_t{1} << 16;
// The unit of work handed to a thread, in entries: 16384 doubles are 128 KiB, and an integer
// column's piece is half that.
constexpr std::int64_t kSlidePiece = std::int64_t{1} << 14;

// Address and entry size are all the slide needs, so double and integer columns share one routine.
// The address is raw: it must be used before any pool call that could move the block.
struct SlideColumn {
    char* base = nullptr;
    std::size_t size = 0;
};

// Entries from.. of every column move down to to..last. A round copies no more entries
// than the distance, so no piece of it reads what another writes; the rounds run in turn
// and their pieces are shared among the threads, each clearing the fresh pages it writes.
void slideColumns(std::span<const SlideColumn> columns, std::int32_t from, std::int32_t to,
                  std::int32_t last, std::int32_t threads) {
    const std::int64_t n = std::int64_t{last} - to + 1;
    const std::int64_t shift = std::int64_t{from} - to;
    // Without entries to move or a distance to move them there is nothing to do; a shift of 0
    // would also keep the round loop below from advancing.
    if (n < 1 || shift < 1) return;
    auto copy = [&](const SlideColumn& c, std::int64_t t, std::int64_t len) {
        // Entry t (0-based) takes entry t + shift.
        std::memmove(c.base + c.size * t, c.base + c.size * (t + shift), c.size * len);
    };
    const std::int64_t first = to - 1;
    // With a short shift each round would hold less than one full piece per column and still end
    // in a barrier. The single-threaded path copies whole columns, and memmove copes with the
    // overlap of source and target.
    if (threads <= 1 || n < kParallelSlide || shift < kSlidePiece) {
        for (const SlideColumn& c : columns) copy(c, first, n);
        return;
    }
    const std::int64_t ncol = static_cast<std::int64_t>(columns.size());
#pragma omp parallel num_threads(threads)
    // Each thread runs this loop with its own r, and the implicit barrier at the end of the inner
    // loop keeps the rounds in step. That barrier must stay: the next round overwrites the entries
    // this round is still reading.
    for (std::int64_t r = first; r < first + n; r += shift) {
        const std::int64_t len = std::min(shift, first + n - r);
        const std::int64_t pieces = (len + kSlidePiece - 1) / kSlidePiece;
#pragma omp for schedule(dynamic, 1)
        // One flat index covers column and piece. With a shift of 40000 a full round has 3 pieces
        // per column (16384, 16384 and 7232 entries), so k = 4 is the second piece of the second
        // column.
        for (std::int64_t k = 0; k < ncol * pieces; ++k) {
            const std::int64_t at = r + (k % pieces) * kSlidePiece;
            copy(columns[static_cast<std::size_t>(k / pieces)], at,
                 std::min(kSlidePiece, r + len - at));
        }
    }
}

// Indices up to NUMSCALARS name scalars, which do not move; only higher ones follow the vectors.
// With 3 scalars and JSLIDE 3, entry 9 becomes 6 and entry 2 stays.
void shiftList(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int32_t count) {
    std::int32_t* list = elems<std::int32_t>(pool, state, h);
    if (list == nullptr) return;
    for (std::int32_t k = 1; k <= count; ++k)
        if (list[k - 1] > state->NUMSCALARS) list[k - 1] -= state->JSLIDE;
}

// Model rows are executed again at every generation and append their memberships again;
// a variable belongs to a set once, in the order it was first declared.
void dropRepeatedMembers(std::int32_t* pool, KSMTYPE* state) {
    std::int32_t* vars = elems<std::int32_t>(pool, state, state->SOSMEMBERS);
    std::int32_t* sets = elems<std::int32_t>(pool, state, state->SOSMEMBERSET);
    if (vars == nullptr || sets == nullptr) return;
    // The key is the pair of set and variable, so a variable may still belong to several sets.
    // Compacting in place works because kept never passes the entry being read.
    std::set<std::pair<std::int32_t, std::int32_t>> seen;
    std::int32_t kept = 0;
    for (std::int32_t m = 1; m <= state->SOSMEMBERCOUNT; ++m) {
        if (!seen.emplace(sets[m - 1], vars[m - 1]).second) continue;
        vars[kept] = vars[m - 1];
        sets[kept] = sets[m - 1];
        ++kept;
    }
    state->SOSMEMBERCOUNT = kept;
}

}  // namespace

std::int32_t sosSetCount(const KSMTYPE* state) { return state->SYMTABS[SYMKIND_VARSET].COUNT; }

extern "C" {

// Moves the vector variables down to directly after the scalars. With VARCOUNT 10, NUMSCALARS 3
// and NUMVECVARS 4, from is 7 and to is 4: entries 7..10 move to 4..7, JSLIDE is 3 and the new
// VARCOUNT is 7.
void SLIDEVECTORS(std::int32_t* pool, KSMTYPE* state) {
    state->NUMVARSTOTAL = state->NUMSCALARS + state->NUMVECVARS;
    const std::int32_t from = state->VARCOUNT - state->NUMVECVARS + 1;
    const std::int32_t to = state->NUMSCALARS + 1;
    if (from > to) {
        if (state->TRACELEVEL > 1)
            traceLine(state, "SLIDE VECTORS DOWN IN MEM, FROM, TO: " + std::to_string(from) + " " +
                                 std::to_string(to));
        const std::int32_t last = state->NUMVARSTOTAL;
        std::array<SlideColumn, 7> columns{};
        std::size_t ncol = 0;
        // A column without a block is left out, so ncol can end below 7 and only the filled part
        // is passed on.
        auto add = [&](std::int32_t h, std::size_t size) {
            if (char* base = elems<char>(pool, state, h)) columns[ncol++] = {base, size};
        };
        add(state->VARVALUES, sizeof(double));
        add(state->VARUPPERBLK, sizeof(double));
        add(state->VARLOWERBLK, sizeof(double));
        add(state->VARFIXPASS, sizeof(std::int32_t));
        add(state->VARSTATUS, sizeof(std::int32_t));
        // The stage columns take part only when GENSTATE is not negative; they must then move with
        // the values, or stages would belong to the wrong variables.
        if (state->GENSTATE >= 0) {
            add(state->VARSTAGE, sizeof(std::int32_t));
            add(state->VARSTAGEAUX, sizeof(std::int32_t));
        }
        std::int32_t threads = GETNUMTHREADS(state);
        // A thread setting below 1 leaves the choice to OpenMP.
        if (threads < 1) threads = omp_get_max_threads();
        slideColumns(std::span(columns.data(), ncol), from, to, last, threads);
        if (state->NUMSETS > 0) {
            state->JSLIDE = state->VARCOUNT - state->NUMVECVARS - state->NUMSCALARS;
            if (state->TRACELEVEL > 1)
                traceLine(state, "ADJUSTING ARRAY PTRS, JSLIDE: " + std::to_string(state->JSLIDE));
            // Each set's base index must follow its variables. Bases that are not positive point
            // at no variable and stay as they are.
            if (std::int32_t* base = elems<std::int32_t>(pool, state, state->SETVARBASE)) {
                for (std::int32_t q = 1; q <= state->NUMSETS; ++q)
                    if (base[q - 1] > 0) base[q - 1] -= state->JSLIDE;
            }
        }
        shiftList(pool, state, state->RTDATALIST, state->RTDATACOUNT);
        shiftList(pool, state, state->RTSTARTLIST, state->RTSTARTCOUNT);
    }
    SYMTAB& names = state->SYMTABS[SYMKIND_SCALAR];
    // The name block is cut to eight elements per scalar. The capacity changes only when the
    // resize succeeded, so it keeps describing the block that is there.
    if (state->NUMSCALARS > 0 && names.NAMEBLK > 0 &&
        sizeBlock(pool, state, BT_INT8, state->NUMSCALARS * 8, names.NAMEBLK))
        names.NAMECAP = state->NUMSCALARS;
    // The old count had to last until here, since from and JSLIDE are both computed from it.
    state->VARCOUNT = state->NUMVARSTOTAL;
    if (state->VARCOUNT > 0) {
        std::int32_t status = 0;
        ALLOCVARBLKS(pool, state, &state->VARCOUNT, &status);
    }
    state->JSLIDE = 0;
}

void INITVARBNDS(std::int32_t* pool, KSMTYPE* state, std::int32_t* v) {
    double* lower = elems<double>(pool, state, state->VARLOWERBLK);
    double* upper = elems<double>(pool, state, state->VARUPPERBLK);
    // Without both bound blocks, or with an index below 1, nothing is written.
    if (lower == nullptr || upper == nullptr || *v < 1) return;
    lower[*v - 1] = 0.0;
    upper[*v - 1] = state->OPTIONCOPIES.NONNEG == 1 ? state->BOUNDLIMIT : 0.0 - state->BOUNDLIMIT;
}

// Builds one list of 0-based columns grouped by set, with SOSBEGIN marking where each set starts.
// Status 1 means a block is missing or the pool is short, 2 a member without a column, 3 a type 4
// set whose SOSCARD is -1, and 4 unsuitable bounds. For 2 to 4 ERRINT1 names the set, and for 2
// and 4 ERRINT2 names the variable.
void BUILDSOSARRAYS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    const std::int32_t nsets = sosSetCount(state);
    if (nsets <= 0) return;
    const std::int32_t* types = elems<std::int32_t>(pool, state, state->SOSTYPE);
    const std::int32_t* cards = elems<std::int32_t>(pool, state, state->SOSCARD);
    if (types == nullptr || cards == nullptr) {
        *status = 1;
        return;
    }
    for (std::int32_t k = 1; k <= nsets; ++k) {
        if (types[k - 1] == 4 && cards[k - 1] == -1) {
            state->ERRINT1 = k;
            *status = 3;
            return;
        }
    }
    // Must come before the count is read, because the block sizes and the final end mark both rest
    // on it.
    dropRepeatedMembers(pool, state);
    const std::int32_t nmem = state->SOSMEMBERCOUNT;
    if (!sizeBlock(pool, state, BT_INT, nsets, state->SOSTYPE) ||
        !sizeBlock(pool, state, BT_INT, nsets, state->SOSCARD) ||
        !sizeBlock(pool, state, BT_CHAR, nsets, state->SOSTYPEBYTES) ||
        !sizeBlock(pool, state, BT_INT, nmem, state->SOSMEMBERS) ||
        !sizeBlock(pool, state, BT_INT, nmem, state->SOSMEMBERSET) ||
        !sizeBlock(pool, state, BT_INT, nmem, state->SOSMEMBERCOL) ||
        !sizeBlock(pool, state, BT_INT, nsets + 1, state->SOSBEGIN)) {
        *status = 1;
        return;
    }
    state->SOSMEMBERCAP = nmem;
    // Addresses only after the last allocation: SETBLK may move blocks.
    std::int32_t* type = elems<std::int32_t>(pool, state, state->SOSTYPE);
    char* typeBytes = elems<char>(pool, state, state->SOSTYPEBYTES);
    const std::int32_t* memberVar = elems<std::int32_t>(pool, state, state->SOSMEMBERS);
    const std::int32_t* memberSet = elems<std::int32_t>(pool, state, state->SOSMEMBERSET);
    std::int32_t* memberCol = elems<std::int32_t>(pool, state, state->SOSMEMBERCOL);
    std::int32_t* begin = elems<std::int32_t>(pool, state, state->SOSBEGIN);
    const std::int32_t* colPos = elems<std::int32_t>(pool, state, state->VARCOLPOS);
    const double* lower = elems<double>(pool, state, state->VARLOWERBLK);
    const double* upper = elems<double>(pool, state, state->VARUPPERBLK);
    if (colPos == nullptr || lower == nullptr || upper == nullptr) {
        *status = 1;
        return;
    }
    for (std::int32_t k = 1; k <= nsets + 1; ++k) begin[k - 1] = 0;
    for (std::int32_t m = 1; m <= nmem; ++m) {
        const std::int32_t k = memberSet[m - 1];
        if (k >= 1 && k <= nsets) begin[k - 1] += 1;
    }
    // Counts to 0-based starts.
    std::int32_t previous = begin[0];
    begin[0] = 0;
    for (std::int32_t k = 2; k <= nsets; ++k) {
        const std::int32_t count = begin[k - 1];
        begin[k - 1] = begin[k - 2] + previous;
        previous = count;
    }
    for (std::int32_t m = 1; m <= nmem; ++m) {
        const std::int32_t v = memberVar[m - 1];
        const std::int32_t k = memberSet[m - 1];
        // The start doubles as a fill cursor, so members keep their declared order within a set.
        // In the example above the cursors end at 2, 5, 6.
        const std::int32_t p = begin[k - 1] + 1;
        begin[k - 1] = p;
        // A position at or below GENBASE is no column of this generation. With GENBASE 100,
        // position 103 gives c = 3, stored as column 2.
        const std::int32_t c = colPos[v - 1] - state->GENBASE;
        if (c <= 0) {
            state->ERRINT1 = k;
            state->ERRINT2 = v;
            *status = 2;
            return;
        }
        const double l = lower[v - 1], u = upper[v - 1];
        // The range of a member must include 0, and for type 3 it must also reach 1: bounds 0 to
        // 0.5 pass for type 1 but fail for type 3.
        if (l > 0 || u < 0 || l > u || (type[k - 1] == 3 && u < 1)) {
            state->ERRINT1 = k;
            state->ERRINT2 = v;
            *status = 4;
            return;
        }
        memberCol[p - 1] = c - 1;
    }
    // begin(k) now holds the end of set k: shift by one.
    for (std::int32_t k = nsets + 1; k >= 2; --k) begin[k - 1] = begin[k - 2];
    begin[0] = 0;
    begin[nsets] = nmem;
    // The library takes one byte per set, holding the type number itself and not its digit
    // character.
    for (std::int32_t k = 1; k <= nsets; ++k) typeBytes[k - 1] = static_cast<char>(type[k - 1]);
}

// Groups the members' columns as BUILDSOSARRAYS does, but keeps a size for each group, so no
// closing start is needed. The only failure is status 1, for a short pool or missing column
// positions.
void BUILDALLDIFFARRAYS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    const std::int32_t ngroups = state->ALLDIFFGROUPS;
    if (ngroups <= 0) return;
    const std::int32_t nmem = state->ALLDIFFCOUNT;
    if (!sizeBlock(pool, state, BT_INT, ngroups, state->ALLDIFFLOW) ||
        !sizeBlock(pool, state, BT_INT, ngroups, state->ALLDIFFHIGH) ||
        !sizeBlock(pool, state, BT_INT, nmem, state->ALLDIFFLIST) ||
        !sizeBlock(pool, state, BT_INT, nmem, state->ALLDIFFCOLS) ||
        !sizeBlock(pool, state, BT_INT, nmem, state->ALLDIFFGROUPOF) ||
        !sizeBlock(pool, state, BT_INT, ngroups, state->ALLDIFFSIZE) ||
        !sizeBlock(pool, state, BT_INT, ngroups, state->ALLDIFFSTART)) {
        *status = 1;
        return;
    }
    state->ALLDIFFCAP = nmem;
    std::int32_t* low = elems<std::int32_t>(pool, state, state->ALLDIFFLOW);
    std::int32_t* high = elems<std::int32_t>(pool, state, state->ALLDIFFHIGH);
    const std::int32_t* list = elems<std::int32_t>(pool, state, state->ALLDIFFLIST);
    const std::int32_t* group = elems<std::int32_t>(pool, state, state->ALLDIFFGROUPOF);
    std::int32_t* cols = elems<std::int32_t>(pool, state, state->ALLDIFFCOLS);
    std::int32_t* size = elems<std::int32_t>(pool, state, state->ALLDIFFSIZE);
    std::int32_t* start = elems<std::int32_t>(pool, state, state->ALLDIFFSTART);
    const std::int32_t* colPos = elems<std::int32_t>(pool, state, state->VARCOLPOS);
    if (colPos == nullptr) {
        *status = 1;
        return;
    }
    for (std::int32_t g = 1; g <= ngroups; ++g) size[g - 1] = 0;
    for (std::int32_t m = 1; m <= nmem; ++m) size[group[m - 1] - 1] += 1;
    std::int32_t sum = 0;
    for (std::int32_t g = 1; g <= ngroups; ++g) {
        start[g - 1] = sum;
        sum += size[g - 1];
        // Only the lower bound is tested, and both are then filled in: a group of 4 variables gets
        // the range 1 to 4, just enough values for all to differ.
        if (low[g - 1] == NOT_GIVEN) {
            low[g - 1] = 1;
            high[g - 1] = size[g - 1];
        }
    }
    for (std::int32_t m = 1; m <= nmem; ++m) {
        const std::int32_t g = group[m - 1];
        // Starts serve as cursors here too: groups of 2 and 3 members begin at 0 and 2, end at 2
        // and 5, and the shift below restores 0 and 2.
        const std::int32_t p = start[g - 1] + 1;
        start[g - 1] = p;
        cols[p - 1] = colPos[list[m - 1] - 1] - state->GENBASE - 1;
    }
    for (std::int32_t g = ngroups; g >= 2; --g) start[g - 1] = start[g - 2];
    start[0] = 0;
}
}
