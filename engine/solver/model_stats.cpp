#include "engine/solver/model_stats.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/timers.h"
#include "numerics/page_prefault.h"
#include "engine/generate/thread_count.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/solver_call_layer.h"

namespace {

void put(KSMTYPE* s, const std::string& t) {
    PUTLINE(s, &s->CUROUTPUT, t.data(), static_cast<std::int32_t>(t.size()));
}

std::string fmt(const char* f, auto... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
}

std::string intField(std::int64_t v, int w) {
    std::string t = fmt("%*lld", w, static_cast<long long>(v));
    if (static_cast<int>(t.size()) > w) t.assign(static_cast<std::size_t>(w), '*');
    return t;
}

std::string fixedField(double v, int w, int d) {
    std::string t = fmt("%*.*f", w, d, v);
    if (static_cast<int>(t.size()) > w) {
        // Drop a leading zero before the point, else the field overflows.
        const auto z = t.find("0.");
        if (z == 0 && static_cast<int>(t.size()) == w + 1) t.erase(0, 1);
        else t.assign(static_cast<std::size_t>(w), '*');
    }
    return t;
}

// 14-character field with 6 digits after the point, exponent form.
std::string elementField(double v) { return fmt("%14.6E", v); }

// Beyond about this many threads, page faults and memory bandwidth give no more speed and
// the threads only wait for each other.
constexpr std::int32_t kMaxThreads = 8;
// Below this the work is too small to share out.
constexpr std::int32_t kParallelColumns = 1 << 12;
// Words of row weights up to which each range of columns sums them in an array of its own.
constexpr std::int64_t kOwnWeightWords = std::int64_t{1} << 20;

std::int32_t statsThreads(KSMTYPE* s) { return std::clamp(GETNUMTHREADS(s), 1, kMaxThreads); }

// The matrix in column form, 1-based as the report reads it.
struct ColumnArrays {
    const double* coef;
    const std::int32_t* entryRow;
    const std::int32_t* colStart;
    std::int32_t rows;
};

struct ColumnTally {
    std::int64_t singleCols = 0, nlVars = 0, constraintNz = 0, unitEntries = 0, pairTotal = 0;
    double smallest = 0, largest = 0;
};

struct PlainWeights {
    std::int32_t* weight;
    void add(std::int32_t r, std::int32_t c) const { weight[r - 1] += c; }
};
struct SharedWeights {
    std::int32_t* weight;
    void add(std::int32_t r, std::int32_t c) const {
        std::atomic_ref<std::int32_t>(weight[r - 1]).fetch_add(c, std::memory_order_relaxed);
    }
};

// The counts of columns first .. last - 1; the smallest and largest absolute values are
// taken into t's, and each row gains the weights of the columns that use it.
template <class Weights>
void tallyColumns(const ColumnArrays& m, std::int32_t first, std::int32_t last, ColumnTally& out,
                  Weights weights) {
    ColumnTally t = out;  // a local copy: tallies of neighbouring ranges share cache lines
    const auto C = [&](std::int64_t i) { return m.coef[i - 1]; };
    const auto R = [&](std::int64_t i) { return m.entryRow[i - 1]; };
    const auto S = [&](std::int64_t i) { return m.colStart[i - 1]; };
    for (std::int32_t v = first; v < last; ++v) {
        const std::int32_t b = S(v), e = S(v + 1);
        if (b >= e - 1) ++t.singleCols;
        bool nl = false;
        std::int64_t k = 0;
        for (std::int32_t i = b; i < e; ++i) {
            if (R(i) < 0) nl = true;
            const double a = std::fabs(C(i));
            if (a == 0) continue;
            t.smallest = std::min(t.smallest, a);
            t.largest = std::max(t.largest, a);
            if (std::abs(R(i)) != 1) {
                ++k;
                ++t.constraintNz;
                if (a == 1) ++t.unitEntries;
            }
        }
        if (nl) ++t.nlVars;
        if (k > 1) {
            const std::int64_t c = std::min<std::int64_t>(k - 1, 8);
            t.pairTotal += (k - 1) * c;
            for (std::int32_t i = b; i < e; ++i) {
                const std::int32_t r = std::abs(R(i));
                if (C(i) != 0 && r >= 2 && r <= m.rows) weights.add(r, static_cast<std::int32_t>(c));
            }
        }
    }
    out = t;
}

// How many of rows 2..rows, the heaviest first, it takes for their weights to reach
// `total` (all of them when they never do). The count depends only on the weights, so
// they are counted by value when their largest is small, as it is unless rows are very
// long; else the rows are ordered in place in `rowList`.
std::int64_t heaviestRowsCovering(const std::int32_t* rowWeight, std::int32_t rows,
                                  std::int64_t total, std::int32_t* rowList) {
    const std::int32_t n = std::max(rows - 1, 0);
    if (total <= 0 || n == 0) return 0;
    const std::int32_t* w = rowWeight + 1;
    const auto [low, high] = std::minmax_element(w, w + n);
    std::int64_t left = total, taken = 0;
    if (*low >= 0 && *high <= std::max(n, 1 << 16)) {
        std::vector<std::int32_t> count(static_cast<std::size_t>(*high) + 1, 0);
        for (std::int32_t i = 0; i < n; ++i) ++count[static_cast<std::size_t>(w[i])];
        for (std::int32_t v = *high; v > 0 && left > 0; --v) {
            const std::int64_t c = count[static_cast<std::size_t>(v)];
            const std::int64_t take = std::min(c, (left + v - 1) / v);
            taken += take;
            left -= take * v;
        }
        // Rows of weight 0 leave the total unreached: every row is taken.
        return left > 0 ? n : taken;
    }
    for (std::int32_t r = 2; r <= rows; ++r) rowList[r - 2] = r;
    std::sort(rowList, rowList + n,
              [&](std::int32_t a, std::int32_t b) { return rowWeight[a - 1] > rowWeight[b - 1]; });
    while (left > 0 && taken < n) left -= rowWeight[rowList[taken++] - 1];
    return taken;
}

}  // namespace

extern "C" void PRINTSTATS(std::int32_t*, KSMTYPE* state, std::int32_t* print, const double* coef,
                           const std::int32_t* entryRow, const std::int32_t* colStart,
                           const std::int32_t* nonlinear, const double* rhs,
                           const std::int32_t* sense, std::int32_t* rowList,
                           std::int32_t* rowWeight) {
    KSMTYPE* s = state;
    const std::int32_t rows = s->NUMROWS, vars = s->NUMVARS;
    const bool hasObjective = s->OBJROW > 0;
    // Arrays are 1-based.
    const auto S = [&](std::int64_t i) { return colStart[i - 1]; };
    std::int64_t nonzeros = vars >= 0 ? S(vars + 1) - 1 : 0;
    double smallest = s->BOUNDLIMIT, largest = 0;
    std::int64_t nlRows = 0, lessRows = 0, eqRows = 0, greaterRows = 0;
    bool nlObjective = false;
    const auto element = [&](double a) {
        if (a == 0) return;
        smallest = std::min(smallest, a);
        largest = std::max(largest, a);
    };
    for (std::int32_t r = 2; r <= rows; ++r) {
        rowWeight[r - 1] = 0;
        if (nonlinear[r - 1] > 0) ++nlRows;
        if (sense[r - 1] > 0) ++lessRows;
        else if (sense[r - 1] == 0) ++eqRows;
        else ++greaterRows;
        if (rhs[r - 1] != 0) {
            ++nonzeros;
            element(std::fabs(rhs[r - 1]));
        }
    }
    if (rows >= 1) {
        if (rhs[0] != 0) ++nonzeros;
        if (nonlinear[0] > 0) {
            ++nlRows;
            nlObjective = true;
        }
    }
    const double density = rows > 0 ? static_cast<double>(nonzeros) / (static_cast<double>(rows) * (vars + 1.0)) : 0.0;
    ColumnTally all;
    all.smallest = smallest;
    all.largest = largest;
    const ColumnArrays a{coef, entryRow, colStart, rows};
    const std::int32_t threads = vars >= kParallelColumns ? statsThreads(s) : 1;
    if (threads == 1) {
        tallyColumns(a, 1, vars + 1, all, PlainWeights{rowWeight});
    } else {
        // Ranges of columns, a few per thread taken in turn; with few rows each range gets a
        // weight array of its own, else they share the caller's (sums of integers: the same
        // in any order).
        const std::int32_t ranges = 4 * threads;
        const auto rangeFirst = [&](std::int32_t p) {
            return static_cast<std::int32_t>(1 + static_cast<std::int64_t>(vars) * p / ranges);
        };
        bool ownWeights = static_cast<std::int64_t>(rows) * ranges <= kOwnWeightWords;
        std::vector<std::int32_t> weights;
        if (ownWeights) {
            try {
                weights.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(ranges), 0);
            } catch (const std::bad_alloc&) {
                ownWeights = false;
            }
        }
        std::array<ColumnTally, 4 * kMaxThreads> tallies{};
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
        for (std::int32_t p = 0; p < ranges; ++p) {
            ColumnTally& t = tallies[static_cast<std::size_t>(p)];
            t.smallest = s->BOUNDLIMIT;
            if (ownWeights)
                tallyColumns(a, rangeFirst(p), rangeFirst(p + 1), t,
                             PlainWeights{weights.data() + static_cast<std::size_t>(p) * static_cast<std::size_t>(rows)});
            else
                tallyColumns(a, rangeFirst(p), rangeFirst(p + 1), t, SharedWeights{rowWeight});
        }
        for (std::int32_t p = 0; p < ranges; ++p) {
            const ColumnTally& t = tallies[static_cast<std::size_t>(p)];
            all.singleCols += t.singleCols;
            all.nlVars += t.nlVars;
            all.constraintNz += t.constraintNz;
            all.unitEntries += t.unitEntries;
            all.pairTotal += t.pairTotal;
            all.smallest = std::min(all.smallest, t.smallest);
            all.largest = std::max(all.largest, t.largest);
            if (!ownWeights) continue;
            const std::int32_t* w = weights.data() + static_cast<std::size_t>(p) * static_cast<std::size_t>(rows);
            for (std::int32_t r = 2; r <= rows; ++r) rowWeight[r - 1] += w[r - 1];
        }
    }
    smallest = all.smallest;
    largest = all.largest;
    const std::int64_t singleCols = all.singleCols, nlVars = all.nlVars, constraintNz = all.constraintNz,
                       unitEntries = all.unitEntries, pairTotal = all.pairTotal;
    if (*print <= 0) return;

    const std::int64_t gubs = rows - heaviestRowsCovering(rowWeight, rows, pairTotal, rowList) - 1;
    const char* objSense = !hasObjective ? "N/A" : (rows >= 1 && sense[0] > 0 ? "MIN" : "MAX");
    const std::string range = "  Smallest and largest elements in abs value=  " +
                              elementField(smallest >= s->BOUNDLIMIT ? 0.0 : smallest) + "  " +
                              elementField(largest);
    std::int32_t one = 1;
    PUTBLANKS(s, &s->CUROUTPUT, &one);
    if (nlRows == 0 && nlVars == 0) {
        put(s, "  Rows=" + intField(hasObjective ? rows : rows - 1, 8) + " Vars=" + intField(vars, 8) +
                   "  ( all are linear)");
        put(s, "  Integer vars=" + intField(s->NUMINTVARS, 8) + " Binary vars=" + intField(s->BINVARCOUNT, 8));
        put(s, "  Nonzeros=" + intField(nonzeros, 9) + " Const nonz=" + intField(constraintNz, 9) + "(" +
                   intField(unitEntries, 9) + " are +- 1)" + " Density=" + fixedField(density, 6, 3));
        put(s, range);
        put(s, "  No. < :" + intField(lessRows, 8) + " No. =:" + intField(eqRows, 8) + " No. > :" +
                   intField(greaterRows, 8) + " Obj= " + objSense + ", GUBs <=" + intField(gubs, 8));
        put(s, "  Single cols=" + intField(singleCols, 8));
    } else {
        put(s, "  Rows=" + intField(rows, 8) + " Vars=" + intField(vars, 8));
        put(s, "  Integer vars=" + intField(s->NUMINTVARS, 8) + " Binary vars=" + intField(s->BINVARCOUNT, 8));
        put(s, "  Nonl rows=" + intField(nlRows, 8) + " Nonl vars=" + intField(nlVars, 8) +
                   " Nonl constraints=" + intField(nlRows - (nlObjective ? 1 : 0), 8));
        put(s, "  Nonzeros=" + intField(nonzeros, 9) + " Constraint nonz=" + intField(constraintNz, 9) +
                   " Density=" + fixedField(density, 5, 3));
        put(s, range);
        put(s, "  No. < :" + intField(lessRows, 8) + " No. =:" + intField(eqRows, 8) + " No. > :" +
                   intField(greaterRows, 8) + ", Obj= " + objSense + " Single cols=" + intField(singleCols, 8));
    }
    if (s->POSDCOUNT > 0) put(s, "  No. posd= " + intField(s->POSDCOUNT, 8));
    PUTBLANKS(s, &s->CUROUTPUT, &one);
}

extern "C" void COEFRANGE(std::int32_t* pool, KSMTYPE* state, const double* coef,
                          const std::int32_t* colStart, const std::int32_t* entryRow,
                          const double* objective, std::int32_t* warn, double* largest,
                          std::int32_t* largestRow, std::int32_t* largestCol, double* smallest,
                          std::int32_t* smallestRow, std::int32_t* smallestCol) {
    KSMTYPE* s = state;
    const std::int32_t rows = s->NUMROWS, vars = s->NUMVARS;
    if (rows < 1 || vars < 1) return;
    *largestRow = *largestCol = *smallestRow = *smallestCol = -1;
    *largest = 0;
    *smallest = s->BOUNDLIMIT;
    const auto consider = [&](double value, std::int32_t row, std::int32_t col) {
        const double a = std::fabs(value);
        if (a == 0) return;
        if (a > *largest) {
            *largest = a;
            *largestRow = row;
            *largestCol = col;
        } else if (a < *smallest) {
            *smallest = a;
            *smallestRow = row;
            *smallestCol = col;
        }
    };
    for (std::int32_t j = 2; j <= vars; ++j) consider(objective[j - 1], 1, j);
    for (std::int32_t j = 1; j <= vars; ++j)
        for (std::int32_t k = colStart[j - 1]; k < colStart[j]; ++k) {
            const std::int32_t r = std::abs(entryRow[k - 1]);
            if (r >= 2 && r <= rows) consider(coef[k - 1], r, j);
        }
    // Positions of the generated model to engine numbers.
    const auto mapped = [&](std::int32_t block, std::int32_t limit, std::int32_t p) {
        if (p < 1) return p;
        const std::int32_t at = s->GENBASE + p;
        if (block > 0 && block <= KSM_MAXHANDLES && at <= limit && at <= s->BLKSIZE[block])
            return blockPtr<std::int32_t>(pool, s, block)[at - 1];
        return p + s->NUMFIXED;
    };
    *largestRow = mapped(s->ROWORDER, s->LASTGENROW, *largestRow);
    *smallestRow = mapped(s->ROWORDER, s->LASTGENROW, *smallestRow);
    *largestCol = mapped(s->COLVARMAP, s->NUMVARSTOTAL, *largestCol);
    *smallestCol = mapped(s->COLVARMAP, s->NUMVARSTOTAL, *smallestCol);
    const double limit = s->OPTIONCOPIES.SCALEW;
    if ((*warn & 1) != 0 && limit > 0 && (*largest > limit || *largest > *smallest * limit)) {
        s->ERRREAL1 = *largest;
        s->ERRREAL2 = *smallest;
        s->ERRINT1 = *largestRow;
        s->ERRINT2 = *largestCol;
        s->ERRINT3 = *smallestRow;
        s->ERRINT4 = *smallestCol;
        std::int32_t n = 205;
        ERRMSH(pool, s, &n);
    }
}

namespace {

// Below this many entries the rows are read on one thread.
constexpr std::int64_t kParallelEntries = 1 << 16;
// The widest column range one pass fills, so that the places it writes stay in the caches.
constexpr std::int32_t kRangeColumns = 1 << 15;
// Arrays from this size on are backed before they are filled.
constexpr std::size_t kBackedBytes = std::size_t{1} << 20;

// Storage for an array that `writers` threads then fill: a large one that one thread fills
// is backed first, since a page fault per page costs more than the fill itself; threads
// side by side back their own pages as they go.
template <class T>
std::unique_ptr<T[]> freshArray(std::size_t n, std::int32_t writers = 1) {
    auto a = std::make_unique_for_overwrite<T[]>(std::max<std::size_t>(n, 1));
    if (n * sizeof(T) >= kBackedBytes) prefaultPages(a.get(), n * sizeof(T), writers);
    return a;
}

// The constraint rows of the loaded model as the library gives them: the entry counts of
// all rows, the entries of a window of rows [first, last) at a time, so that the rows
// and the column form built from them are not both held whole.
struct RowEntries {
    std::unique_ptr<std::int64_t[]> start;  // row i holds entries start[i] .. start[i + 1] - 1
    std::int32_t first = 0, last = 0;       // the window
    std::unique_ptr<std::int32_t[]> colAt;  // entries start[first] ..; 0-based, possibly
    std::unique_ptr<double[]> valueAt;      // outside the model's columns
    std::size_t room = 0;                   // entries the window's arrays hold
    bool sorted = true;  // columns non-decreasing along every row of the window
    // Row i's entries in the window's arrays: from local(start[i]) to local(start[i + 1]).
    std::int64_t local(std::int64_t k) const { return k - start[first]; }
};

// Rows from `first` on holding about `entries` entries, at least one row.
std::int32_t windowEnd(const RowEntries& m, std::int32_t nc, std::int32_t first, std::int64_t entries) {
    const std::int64_t want = m.start[first] + entries;
    const std::int64_t* start = m.start.get();
    const auto end =
        static_cast<std::int32_t>(std::upper_bound(start + first + 1, start + nc + 1, want) - start) - 1;
    return std::max(end, first + 1);
}

// False when the rows cannot be read: the entry counts of all rows, no window yet.
bool readCounts(const std::int64_t* model, std::int32_t nc, RowEntries& m) {
    m.start = freshArray<std::int64_t>(static_cast<std::size_t>(nc) + 1);
    std::int64_t* start = m.start.get();
    start[0] = 0;
    {
        auto counts = freshArray<std::int32_t>(static_cast<std::size_t>(nc));
        std::int32_t first = 0;
        if (nc > 0 && ZSGETLPCONSTRAINTDATARANGE(model, &first, &nc, counts.get(), nullptr, nullptr) != 0)
            return false;
        for (std::int32_t i = 0; i < nc; ++i) {
            if (counts[static_cast<std::size_t>(i)] < 0) return false;
            start[i + 1] = start[i] + counts[static_cast<std::size_t>(i)];
        }
    }
    m.first = m.last = 0;
    return true;
}

// Reads the entries of rows [first, last) (their values too when asked) into the window.
// The library is asked for blocks of rows, one block per call, since every call looks
// the model up under a lock that all threads share.
bool readWindow(const std::int64_t* model, std::int32_t first, std::int32_t last,
                std::int32_t threads, bool values, RowEntries& m) {
    const std::int64_t* start = m.start.get();
    const std::int64_t from = start[first], total = start[last] - from;
    if (m.room < static_cast<std::size_t>(total) || (values && !m.valueAt)) {
        m.colAt = freshArray<std::int32_t>(static_cast<std::size_t>(total), threads);
        m.valueAt = values ? freshArray<double>(static_cast<std::size_t>(total), threads) : nullptr;
        m.room = static_cast<std::size_t>(total);
    }
    m.first = first;
    m.last = last;
    std::int32_t* col = m.colAt.get();
    double* value = values ? m.valueAt.get() : nullptr;
    // Blocks of about equal entry counts, a few per thread.
    const std::int32_t rows = last - first;
    const std::int32_t blocks =
        total > kParallelEntries ? static_cast<std::int32_t>(std::min<std::int64_t>(rows, 4 * threads)) : 1;
    const auto blockFirst = [&](std::int32_t b) {
        const std::int64_t want = from + total * b / blocks;
        return static_cast<std::int32_t>(std::upper_bound(start + first, start + last, want) - start - 1);
    };
    std::atomic<bool> failed{false}, unsorted{false};
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (blocks > 1)
    for (std::int32_t b = 0; b < blocks; ++b) {
        std::int32_t lo = b == 0 ? first : blockFirst(b);
        const std::int32_t hi = b + 1 == blocks ? last : blockFirst(b + 1);
        std::int32_t count = hi - lo;
        if (count <= 0) continue;
        const std::int64_t at = start[lo] - from;
        if (ZSGETLPCONSTRAINTDATARANGE(model, &lo, &count, nullptr, col + at,
                                       value != nullptr ? value + at : nullptr) != 0) {
            failed.store(true, std::memory_order_relaxed);
            continue;
        }
        for (std::int32_t i = lo; i < hi; ++i)
            if (!std::is_sorted(col + (start[i] - from), col + (start[i + 1] - from))) {
                unsorted.store(true, std::memory_order_relaxed);
                break;
            }
    }
    m.sorted = !unsorted.load();
    return !failed.load();
}

// f(k) for each entry k (in the window's arrays) of row i whose column lies in [lo, hi),
// in the row's order.
template <class F>
void eachEntryIn(const RowEntries& m, std::int32_t i, std::int32_t lo, std::int32_t hi, F&& f) {
    const std::int32_t* col = m.colAt.get();
    std::int64_t k = m.local(m.start[i]);
    const std::int64_t e = m.local(m.start[i + 1]);
    if (m.sorted) {
        k = std::lower_bound(col + k, col + e, lo) - col;
        for (; k < e && col[k] < hi; ++k) f(k);
        return;
    }
    for (; k < e; ++k)
        if (col[k] >= lo && col[k] < hi) f(k);
}

}  // namespace

extern "C" void RUNSTATS(std::int32_t* pool, KSMTYPE* state, std::int32_t*, std::int32_t* status) {
    *status = 0;
    try {
        std::int32_t nv = 0, nc = 0, d[8] = {};
        const std::int64_t* model = &state->ZSMODELHANDLE;
        if (state->ZSMODELHANDLE == 0 ||
            ZSGETDIMENSIONS(model, &nv, &nc, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]) != 0) {
            *status = 1;
            return;
        }
        // The library's model: row 1 the objective, rows 2.. the constraints.
        const std::int32_t rows = nc + 1;
        const auto snv = static_cast<std::size_t>(std::max(nv, 0));
        const auto snc = static_cast<std::size_t>(std::max(nc, 0));
        const std::int32_t threads = statsThreads(state);
        std::int32_t objsense = 1;
        double objconst = 0;
        auto cost = freshArray<double>(snv);
        auto rhs0 = freshArray<double>(snc);
        auto contype = freshArray<char>(snc);
        // The objective, the right-hand sides, the row types and the rows' entry counts are
        // independent reads of the library's model, each a walk of its rows: side by side.
        // The statuses: 0 read, 1 the library refused, 2 no memory.
        RowEntries m;
        const std::int32_t ncons = std::max(nc, 0);
        std::array<std::int32_t, 4> read{};
        const auto guarded = [](auto&& f) -> std::int32_t {
            try {
                return f() ? 0 : 1;
            } catch (const std::bad_alloc&) {
                return 2;
            } catch (...) {
                return 1;
            }
        };
#pragma omp parallel sections num_threads(threads) if (ncons >= kParallelColumns)
        {
#pragma omp section
            read[0] = guarded([&] { return ZSGETLPDATA2(model, &objsense, &objconst, cost.get()) == 0; });
#pragma omp section
            read[1] = guarded([&] { return ZSGETLPDATA4(model, rhs0.get()) == 0; });
#pragma omp section
            read[2] = guarded([&] { return ZSGETLPDATA(model, contype.get()) == 0; });
#pragma omp section
            read[3] = guarded([&] { return readCounts(model, ncons, m); });
        }
        if (const std::int32_t worst = *std::max_element(read.begin(), read.end()); worst != 0) {
            *status = worst;
            return;
        }
        // Nonlinear (row, column) pairs and the objective's nonlinear columns; a linear
        // model needs none of these lists.
        // Quadratic rows count as nonlinear as much as general ones do.
        const bool anyGeneral = d[2] > 0 || d[3] > 0;
        const bool anyNl = anyGeneral || d[4] > 0;
        const std::size_t nlColumns = anyNl ? snv + 1 : 1;
        std::vector<std::int32_t> nlStart(nlColumns), nlLength(nlColumns),
            nlRow(static_cast<std::size_t>(std::max(d[2], 0)) + 1), objCols(static_cast<std::size_t>(std::max(d[3], 0)) + 1);
        std::vector<char> rowFlags(snc + 1), colFlags(nlColumns);
        std::int32_t nobj = 0;
        bool haveNl = anyGeneral &&
                      ZSGETNLPDATA(model, nlStart.data(), nlLength.data(), nlRow.data(), &nobj,
                                   objCols.data(), rowFlags.data(), colFlags.data()) == 0;
        std::vector<char> objNl(anyNl ? snv : 0, 0);
        if (haveNl)
            for (std::int32_t k = 0; k < nobj; ++k)
                if (objCols[static_cast<std::size_t>(k)] >= 0 && objCols[static_cast<std::size_t>(k)] < nv)
                    objNl[static_cast<std::size_t>(objCols[static_cast<std::size_t>(k)])] = 1;
        if (!haveNl) std::fill(nlLength.begin(), nlLength.end(), 0);
        // The quadratic terms' (column, row) pairs, by column, each once.
        std::vector<std::pair<std::int32_t, std::int32_t>> quadratic;
        if (d[4] > 0) {
            const auto n = static_cast<std::size_t>(d[4]);
            std::vector<std::int32_t> qRow(n), qVar1(n), qVar2(n);
            std::vector<double> qCoef(n);
            if (ZSGETQCDATA(model, qRow.data(), qVar1.data(), qVar2.data(), qCoef.data()) == 0) {
                haveNl = true;
                for (std::size_t k = 0; k < n; ++k) {
                    const std::int32_t r = qRow[k];
                    if (r < -1 || r >= nc) continue;
                    if (r >= 0) rowFlags[static_cast<std::size_t>(r)] = 1;
                    for (std::int32_t j : {qVar1[k], qVar2[k]}) {
                        if (j < 0 || j >= nv) continue;
                        if (r < 0) objNl[static_cast<std::size_t>(j)] = 1;
                        else quadratic.emplace_back(j, r);
                    }
                }
                std::sort(quadratic.begin(), quadratic.end());
                quadratic.erase(std::unique(quadratic.begin(), quadratic.end()), quadratic.end());
            }
        }
        const auto inObjective = [&](std::int32_t j) {
            return cost[static_cast<std::size_t>(j)] != 0 || (haveNl && objNl[static_cast<std::size_t>(j)] != 0);
        };
        const auto nonlinearAt = [&](std::int32_t i, std::int32_t j) {
            if (!haveNl) return false;
            const auto u = static_cast<std::size_t>(j);
            for (std::int32_t t = nlStart[u]; t < nlStart[u] + nlLength[u]; ++t)
                if (nlRow[static_cast<std::size_t>(t)] == i) return true;
            return std::binary_search(quadratic.begin(), quadratic.end(), std::make_pair(j, i));
        };

        // The rows are read once, side by side; the column form is then built in column
        // ranges, each range by one thread walking all rows, so that every column holds
        // the objective's entry first and then the constraints' in row order whatever the
        // thread count.
        // The rows are read twice, a window at a time: once for the columns' counts, once
        // for the entries themselves. A window still takes many blocks, read side by side.
        const std::int64_t entries = m.start[ncons];
        const std::int64_t windowEntries = std::max<std::int64_t>(entries / 16, 2 * kParallelEntries);
        const auto eachWindow = [&](bool values, auto&& f) {
            for (std::int32_t first = 0; first < ncons;) {
                const std::int32_t last = windowEnd(m, ncons, first, windowEntries);
                if (!readWindow(model, first, last, threads, values, m)) return false;
                f();
                first = last;
            }
            return true;
        };
        // Ranges narrow enough that the places they fill stay in the caches, where the
        // rows are sorted (a range finds its entries by a search in each row) and long
        // enough that the searches cost less than the entries they find.
        // Every range walks all rows, so ranges beyond one per thread pay only where rows are
        // long: then a few per thread, taken in turn, so that a thread the system holds back
        // delays only the range it has.
        const std::int64_t perRow = entries / std::max<std::int64_t>(nc, 1);
        std::int32_t parts = 0;
        if (nv >= 1 && (nv < kParallelColumns || threads == 1)) parts = 1;
        else if (nv >= 1)
            parts = static_cast<std::int32_t>(std::min<std::int64_t>(
                nv, std::max<std::int64_t>(threads, std::min<std::int64_t>(4 * threads, perRow / 4))));
        // The library keeps every row's terms sorted by column.
        if (nv > 0) {
            const std::int64_t narrow = std::min<std::int64_t>((nv - 1) / kRangeColumns + 1, perRow / 4);
            parts = static_cast<std::int32_t>(std::max<std::int64_t>(parts, narrow));
        }
        const auto partFirst = [&](std::int32_t p) {
            return static_cast<std::int32_t>(static_cast<std::int64_t>(nv) * p / parts);
        };
        // colStart[j + 1] first counts column j's entries within its range, then holds the
        // place of its next entry, and ends as the start of column j + 1.
        auto colStart = freshArray<std::int32_t>(snv + 1, parts > 1 ? threads : 1);
        std::int32_t* next = colStart.get() + 1;
        std::vector<std::int64_t> partOffset(static_cast<std::size_t>(parts) + 1, 0);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (parts > 1)
        for (std::int32_t p = 0; p < parts; ++p)
            for (std::int32_t j = partFirst(p); j < partFirst(p + 1); ++j) next[j] = inObjective(j) ? 1 : 0;
        const bool counted = eachWindow(false, [&] {
            const std::int32_t* rowCol = m.colAt.get();
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (parts > 1)
            for (std::int32_t p = 0; p < parts; ++p) {
                const std::int32_t lo = partFirst(p), hi = partFirst(p + 1);
                for (std::int32_t i = m.first; i < m.last; ++i)
                    eachEntryIn(m, i, lo, hi, [&](std::int64_t k) { ++next[rowCol[k]]; });
            }
        });
        if (!counted) {
            *status = 1;
            return;
        }
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (parts > 1)
        for (std::int32_t p = 0; p < parts; ++p) {
            const std::int32_t lo = partFirst(p), hi = partFirst(p + 1);
            std::int64_t sum = 0;
            for (std::int32_t j = lo; j < hi; ++j) {
                const std::int32_t c = next[j];
                next[j] = static_cast<std::int32_t>(sum);
                sum += c;
            }
            partOffset[static_cast<std::size_t>(p) + 1] = sum;
        }
        for (std::size_t p = 0; p < static_cast<std::size_t>(parts); ++p) partOffset[p + 1] += partOffset[p];
        const std::int64_t total = partOffset[static_cast<std::size_t>(parts)];
        // 1-based starts in 32 bits.
        if (total >= INT32_MAX) {
            *status = 2;
            return;
        }
        auto coef = freshArray<double>(static_cast<std::size_t>(total), parts > 1 ? threads : 1);
        auto entryRow = freshArray<std::int32_t>(static_cast<std::size_t>(total), parts > 1 ? threads : 1);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (parts > 1)
        for (std::int32_t p = 0; p < parts; ++p) {
            const std::int32_t lo = partFirst(p), hi = partFirst(p + 1);
            const auto base = static_cast<std::int32_t>(partOffset[static_cast<std::size_t>(p)]);
            for (std::int32_t j = lo; j < hi; ++j) {
                next[j] += base;
                if (!inObjective(j)) continue;
                const std::int32_t e = next[j]++;
                coef[static_cast<std::size_t>(e)] = cost[static_cast<std::size_t>(j)];
                entryRow[static_cast<std::size_t>(e)] = haveNl && objNl[static_cast<std::size_t>(j)] ? -1 : 1;
            }
        }
        cost.reset();  // the objective's entries are in place
        const bool filled = eachWindow(true, [&] {
            const std::int32_t* rowCol = m.colAt.get();
            const double* rowValue = m.valueAt.get();
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (parts > 1)
            for (std::int32_t p = 0; p < parts; ++p) {
                const std::int32_t lo = partFirst(p), hi = partFirst(p + 1);
                for (std::int32_t i = m.first; i < m.last; ++i)
                    eachEntryIn(m, i, lo, hi, [&](std::int64_t k) {
                        const std::int32_t j = rowCol[k];
                        const std::int32_t e = next[j]++;
                        coef[static_cast<std::size_t>(e)] = rowValue[k];
                        entryRow[static_cast<std::size_t>(e)] = nonlinearAt(i, j) ? -(i + 2) : i + 2;
                    });
            }
        });
        if (!filled) {
            *status = 1;
            return;
        }
        // 0-based places to 1-based starts.
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (parts > 1)
        for (std::int32_t p = 0; p < parts; ++p)
            for (std::int32_t j = partFirst(p); j < partFirst(p + 1); ++j) ++next[j];
        colStart[0] = 1;
        m = RowEntries{};

        const auto srows = static_cast<std::size_t>(rows);
        auto nonlinear = freshArray<std::int32_t>(srows);
        auto sense = freshArray<std::int32_t>(srows);
        auto rhs = freshArray<double>(srows);
        nonlinear[0] = nobj > 0 || std::find(objNl.begin(), objNl.end(), 1) != objNl.end() ? 1 : 0;
        sense[0] = objsense == -1 ? -1 : 1;
        rhs[0] = 0;
        for (std::int32_t i = 0; i < nc; ++i) {
            const auto u = static_cast<std::size_t>(i);
            const char t = contype[u];
            sense[u + 1] = t == 'L' ? 1 : t == 'G' ? -1 : 0;
            rhs[u + 1] = rhs0[u];
            nonlinear[u + 1] = haveNl && rowFlags[u] != 0 ? 1 : 0;
        }
        rhs0.reset();
        contype.reset();
        auto list = freshArray<std::int32_t>(srows + 1);
        auto weight = freshArray<std::int32_t>(srows + 1);
        // The report counts the loaded model; put the session's counts back afterwards.
        const std::int32_t savedRows = state->NUMROWS, savedVars = state->NUMVARS;
        state->NUMROWS = rows;
        state->NUMVARS = nv;
        std::int32_t print = 1;
        PRINTSTATS(pool, state, &print, coef.get(), entryRow.get(), colStart.get(), nonlinear.get(),
                   rhs.get(), sense.get(), list.get(), weight.get());
        state->NUMROWS = savedRows;
        state->NUMVARS = savedVars;
    } catch (const std::bad_alloc&) {
        *status = 2;
    } catch (...) {
        *status = 2;
    }
}

extern "C" bool CHKTIMELIMIT(KSMTYPE* state) {
    const std::int32_t limit = state->OPTIONCOPIES.TIMLIM;
    if (limit < 1) return false;
    double seconds = state->RUNTIMER[2];
    if (seconds == -1.0) seconds = state->RUNTIMER[0] < 0 ? 0.0 : TIMENOW(state) - state->RUNTIMER[0];
    return std::trunc(seconds) >= limit;
}

extern "C" std::int32_t LENTONUL(const char* text) {
    std::int32_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}
