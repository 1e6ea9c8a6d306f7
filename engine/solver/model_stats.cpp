#include "engine/solver/model_stats.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <omp.h>
#include <sys/mman.h>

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

// How many of the n weights w, the heaviest first, it takes to reach `total` (all of them
// when they never do). The count depends only on the weights, so they are counted by value
// when their largest is small, as it is unless rows are very long; else they are ordered.
std::int64_t heaviestRowsCovering(const std::int32_t* w, std::int32_t n, std::int64_t total) {
    if (total <= 0 || n <= 0) return 0;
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
    std::vector<std::int32_t> order(w, w + n);
    std::sort(order.begin(), order.end(), std::greater<>());
    while (left > 0 && taken < n) left -= order[static_cast<std::size_t>(taken++)];
    return taken;
}

// What the report shows of a model of `rows` rows (the objective's first) and `vars`
// columns.
struct StatsFigures {
    std::int32_t rows = 0, vars = 0;
    std::int64_t nonzeros = 0, constraintNz = 0, unitEntries = 0, singleCols = 0, nlVars = 0;
    std::int64_t nlRows = 0, lessRows = 0, eqRows = 0, greaterRows = 0, gubs = 0;
    double smallest = 0, largest = 0;  // smallest: BOUNDLIMIT or more when none
    bool nlObjective = false, minimise = true;
};

void printStats(KSMTYPE* s, const StatsFigures& f) {
    const bool hasObjective = s->OBJROW > 0;
    const std::int32_t rows = f.rows, vars = f.vars;
    const double density =
        rows > 0 ? static_cast<double>(f.nonzeros) / (static_cast<double>(rows) * (vars + 1.0)) : 0.0;
    const char* objSense = !hasObjective ? "N/A" : (f.minimise ? "MIN" : "MAX");
    const std::string range = "  Smallest and largest elements in abs value=  " +
                              elementField(f.smallest >= s->BOUNDLIMIT ? 0.0 : f.smallest) + "  " +
                              elementField(f.largest);
    std::int32_t one = 1;
    PUTBLANKS(s, &s->CUROUTPUT, &one);
    if (f.nlRows == 0 && f.nlVars == 0) {
        put(s, "  Rows=" + intField(hasObjective ? rows : rows - 1, 8) + " Vars=" + intField(vars, 8) +
                   "  ( all are linear)");
        put(s, "  Integer vars=" + intField(s->NUMINTVARS, 8) + " Binary vars=" + intField(s->BINVARCOUNT, 8));
        put(s, "  Nonzeros=" + intField(f.nonzeros, 9) + " Const nonz=" + intField(f.constraintNz, 9) + "(" +
                   intField(f.unitEntries, 9) + " are +- 1)" + " Density=" + fixedField(density, 6, 3));
        put(s, range);
        put(s, "  No. < :" + intField(f.lessRows, 8) + " No. =:" + intField(f.eqRows, 8) + " No. > :" +
                   intField(f.greaterRows, 8) + " Obj= " + objSense + ", GUBs <=" + intField(f.gubs, 8));
        put(s, "  Single cols=" + intField(f.singleCols, 8));
    } else {
        put(s, "  Rows=" + intField(rows, 8) + " Vars=" + intField(vars, 8));
        put(s, "  Integer vars=" + intField(s->NUMINTVARS, 8) + " Binary vars=" + intField(s->BINVARCOUNT, 8));
        put(s, "  Nonl rows=" + intField(f.nlRows, 8) + " Nonl vars=" + intField(f.nlVars, 8) +
                   " Nonl constraints=" + intField(f.nlRows - (f.nlObjective ? 1 : 0), 8));
        put(s, "  Nonzeros=" + intField(f.nonzeros, 9) + " Constraint nonz=" + intField(f.constraintNz, 9) +
                   " Density=" + fixedField(density, 5, 3));
        put(s, range);
        put(s, "  No. < :" + intField(f.lessRows, 8) + " No. =:" + intField(f.eqRows, 8) + " No. > :" +
                   intField(f.greaterRows, 8) + ", Obj= " + objSense + " Single cols=" + intField(f.singleCols, 8));
    }
    if (s->POSDCOUNT > 0) put(s, "  No. posd= " + intField(s->POSDCOUNT, 8));
    PUTBLANKS(s, &s->CUROUTPUT, &one);
}

}  // namespace

extern "C" void PRINTSTATS(std::int32_t*, KSMTYPE* state, std::int32_t* print, const double* coef,
                           const std::int32_t* entryRow, const std::int32_t* colStart,
                           const std::int32_t* nonlinear, const double* rhs,
                           const std::int32_t* sense, std::int32_t*, std::int32_t* rowWeight) {
    KSMTYPE* s = state;
    const std::int32_t rows = s->NUMROWS, vars = s->NUMVARS;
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
    if (*print <= 0) return;
    StatsFigures f;
    f.rows = rows;
    f.vars = vars;
    f.nonzeros = nonzeros;
    f.constraintNz = all.constraintNz;
    f.unitEntries = all.unitEntries;
    f.singleCols = all.singleCols;
    f.nlVars = all.nlVars;
    f.nlRows = nlRows;
    f.lessRows = lessRows;
    f.eqRows = eqRows;
    f.greaterRows = greaterRows;
    f.gubs = rows - heaviestRowsCovering(rowWeight + 1, rows - 1, all.pairTotal) - 1;
    f.smallest = all.smallest;
    f.largest = all.largest;
    f.nlObjective = nlObjective;
    f.minimise = rows >= 1 && sense[0] > 0;
    printStats(s, f);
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
// Entries read and tallied at once: their values and columns stay in the caches between
// the two.
constexpr std::int64_t kPieceEntries = 1 << 15;
// Column counts of a byte a thread, while they take no more bytes than this many times
// the entries: else the threads share one count a column.
constexpr std::int64_t kOwnCountBytesPerEntry = 8;
// The rows of a block, whose records the library walks twice, for the rows' entry counts
// and for their entries: few enough that the second walk finds them in the caches.
constexpr std::int64_t kBlockRows = 1 << 10;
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

// Zeroed storage for n T's. A large array takes fresh pages from the system, backed where
// they are first written: the allocator would clear memory that it hands out again, all
// of it on the calling thread.
template <class T>
class ZeroedArray {
public:
    ZeroedArray() = default;
    explicit ZeroedArray(std::size_t n) : bytes_(std::max<std::size_t>(n, 1) * sizeof(T)) {
        if (bytes_ >= kBackedBytes) {
            void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            at_ = static_cast<T*>(p);
            mapped_ = true;
        } else {
            at_ = static_cast<T*>(std::calloc(bytes_, 1));
            if (at_ == nullptr) throw std::bad_alloc();
        }
    }
    ZeroedArray(ZeroedArray&& o) noexcept
        : at_(std::exchange(o.at_, nullptr)), bytes_(o.bytes_), mapped_(o.mapped_) {}
    ZeroedArray& operator=(ZeroedArray&& o) noexcept {
        if (this != &o) {
            release();
            at_ = std::exchange(o.at_, nullptr);
            bytes_ = o.bytes_;
            mapped_ = o.mapped_;
        }
        return *this;
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ~ZeroedArray() { release(); }

    T* get() const { return at_; }
    T& operator[](std::size_t i) const { return at_[i]; }

private:
    void release() {
        if (at_ == nullptr) return;
        if (mapped_) munmap(at_, bytes_);
        else std::free(at_);
        at_ = nullptr;
    }
    T* at_ = nullptr;
    std::size_t bytes_ = 0;
    bool mapped_ = false;
};

// The nonlinear structure of the loaded model: which (row, column) entries are nonlinear,
// which rows, and which columns of the objective. Empty for a linear model.
struct NonlinearParts {
    bool have = false;
    std::int32_t objectiveColumns = 0;
    std::vector<std::int32_t> start, length, row;  // by column, the rows of general terms
    std::vector<std::pair<std::int32_t, std::int32_t>> quadratic;  // (column, row), ordered
    std::vector<char> rowFlag, objective;

    bool at(std::int32_t i, std::int32_t j) const {
        const auto u = static_cast<std::size_t>(j);
        for (std::int32_t t = start[u]; t < start[u] + length[u]; ++t)
            if (row[static_cast<std::size_t>(t)] == i) return true;
        return std::binary_search(quadratic.begin(), quadratic.end(), std::make_pair(j, i));
    }
    bool inObjective(std::int32_t j) const { return have && objective[static_cast<std::size_t>(j)] != 0; }
    bool rowIsNonlinear(std::int32_t i) const { return have && rowFlag[static_cast<std::size_t>(i)] != 0; }
    bool objectiveIsNonlinear() const {
        return objectiveColumns > 0 || std::find(objective.begin(), objective.end(), 1) != objective.end();
    }
};

// d: the library's counts after the variables and constraints. Quadratic rows count as
// nonlinear as much as general ones do.
NonlinearParts readNonlinear(const std::int64_t* model, std::int32_t nv, std::int32_t nc, const std::int32_t* d) {
    NonlinearParts p;
    const bool anyGeneral = d[2] > 0 || d[3] > 0;
    if (!anyGeneral && d[4] <= 0) return p;
    const auto snv = static_cast<std::size_t>(nv);
    p.start.resize(snv + 1);
    p.length.resize(snv + 1);
    p.row.resize(static_cast<std::size_t>(std::max(d[2], 0)) + 1);
    p.rowFlag.resize(static_cast<std::size_t>(nc) + 1);
    p.objective.assign(snv, 0);
    std::vector<std::int32_t> objCols(static_cast<std::size_t>(std::max(d[3], 0)) + 1);
    std::vector<char> colFlags(snv + 1);
    p.have = anyGeneral && ZSGETNLPDATA(model, p.start.data(), p.length.data(), p.row.data(),
                                        &p.objectiveColumns, objCols.data(), p.rowFlag.data(),
                                        colFlags.data()) == 0;
    if (p.have)
        for (std::int32_t k = 0; k < p.objectiveColumns; ++k)
            if (const std::int32_t j = objCols[static_cast<std::size_t>(k)]; j >= 0 && j < nv)
                p.objective[static_cast<std::size_t>(j)] = 1;
    if (!p.have) std::fill(p.length.begin(), p.length.end(), 0);
    if (d[4] > 0) {
        const auto n = static_cast<std::size_t>(d[4]);
        std::vector<std::int32_t> qRow(n), qVar1(n), qVar2(n);
        std::vector<double> qCoef(n);
        if (ZSGETQCDATA(model, qRow.data(), qVar1.data(), qVar2.data(), qCoef.data()) == 0) {
            p.have = true;
            for (std::size_t k = 0; k < n; ++k) {
                const std::int32_t r = qRow[k];
                if (r < -1 || r >= nc) continue;
                if (r >= 0) p.rowFlag[static_cast<std::size_t>(r)] = 1;
                for (std::int32_t j : {qVar1[k], qVar2[k]}) {
                    if (j < 0 || j >= nv) continue;
                    if (r < 0) p.objective[static_cast<std::size_t>(j)] = 1;
                    else p.quadratic.emplace_back(j, r);
                }
            }
            std::sort(p.quadratic.begin(), p.quadratic.end());
            p.quadratic.erase(std::unique(p.quadratic.begin(), p.quadratic.end()), p.quadratic.end());
        }
    }
    return p;
}

// The rows' types, right-hand sides and nonlinear marks.
struct RowTally {
    std::int64_t nonzeros = 0, nlRows = 0, lessRows = 0, eqRows = 0, greaterRows = 0;
    double smallest = 0, largest = 0;
};

// Adds rows first .. first + count - 1, whose types and right-hand sides are at index 0 on.
void tallyRows(RowTally& t, const char* type, const double* rhs, std::int32_t first, std::int32_t count,
               const NonlinearParts& nl) {
    for (std::int32_t i = 0; i < count; ++i) {
        if (type[i] == 'L') ++t.lessRows;
        else if (type[i] == 'G') ++t.greaterRows;
        else ++t.eqRows;
        if (rhs[i] != 0) {
            ++t.nonzeros;
            t.smallest = std::min(t.smallest, std::fabs(rhs[i]));
            t.largest = std::max(t.largest, std::fabs(rhs[i]));
        }
        if (nl.rowIsNonlinear(first + i)) ++t.nlRows;
    }
}


// What a column's constraint entries leave besides the count of its nonzero ones.
enum ColumnMark : unsigned char { kOneZero = 1, kTwoZeros = 2, kNonlinearEntry = 4 };

// Rows [first, last), their entries from `at` in the entry columns, and their tallies.
struct Piece {
    std::int32_t first = 0, last = 0;
    std::int64_t at = 0;
    std::int64_t entries = 0, nonzeros = 0, unitEntries = 0;
    double smallest = 0, largest = 0;
};

// The constraint rows read from the library and tallied a piece at a time, side by side:
// each row's entry count, each entry's column (-1 for those no pair counts: zero ones
// and those outside the model's columns), each column's count of nonzero entries and its
// marks, each piece's tallies. A piece is tallied on one thread. The columns' marks are
// shared by all threads; so are their counts unless each thread counts in bytes of its
// own, a count of 256 carried to a shared one, all added up afterwards: an add to a count
// that another thread has just written costs more than the counting.
class RowPass {
public:
    RowPass(const std::int64_t* model, std::int32_t nv, std::int32_t nc, std::int64_t entries,
            std::int32_t threads, double boundLimit, const NonlinearParts& nl)
        : model_(model), nv_(nv), nc_(nc), entries_(entries), threads_(threads), boundLimit_(boundLimit),
          nl_(nl) {
        const std::int64_t perRow = std::max<std::int64_t>(entries / std::max(nc, 1), 1);
        blockRows_ = std::clamp<std::int64_t>(kPieceEntries / perRow, 1, kBlockRows);
        if (threads > 1) blockRows_ = std::max<std::int64_t>(1, std::min<std::int64_t>(blockRows_, nc / (4 * threads)));
        blocks_ = static_cast<std::int32_t>((nc + blockRows_ - 1) / blockRows_);
        const auto snv = static_cast<std::size_t>(nv);
        ownCounts_ = threads == 1 || static_cast<std::int64_t>(nv) * threads <= kOwnCountBytesPerEntry * entries;
        rowCount = freshArray<std::int32_t>(static_cast<std::size_t>(nc), threads);
        entryCol = freshArray<std::int32_t>(static_cast<std::size_t>(entries), threads);
        // Zeroed pages, backed where they are first written.
        if (ownCounts_) ownCount_ = ZeroedArray<unsigned char>(snv * static_cast<std::size_t>(threads));
        sharedCount_ = ZeroedArray<std::int32_t>(snv);
        colMark_ = ZeroedArray<unsigned char>(snv);
        // Every piece but a block's last holds kPieceEntries entries or more.
        pieces.resize(static_cast<std::size_t>(blocks_ + entries / kPieceEntries + 1));
        values_.resize(static_cast<std::size_t>(threads));
        rowTallies_.resize(static_cast<std::size_t>(blocks_));
    }
    std::int32_t blocks() const { return blocks_; }

    // Reads block b's entry counts, types and right-hand sides and tallies its rows, then
    // tallies its entries in pieces, those after the first as tasks of their own.
    void block(std::int32_t b) {
        std::int32_t first = static_cast<std::int32_t>(std::min<std::int64_t>(blockRows_ * b, nc_));
        const auto last = static_cast<std::int32_t>(std::min<std::int64_t>(blockRows_ * (b + 1), nc_));
        std::int32_t count = last - first;
        std::int32_t* counts = rowCount.get();
        std::array<double, kBlockRows> rhs;
        std::array<char, kBlockRows> type;
        if (!guarded([&] {
                return ZSGETLPCONSTRAINTDATARANGE(model_, &first, &count, counts + first, nullptr, nullptr) == 0 &&
                       ZSGETLPDATARANGE(model_, &first, &count, rhs.data(), type.data()) == 0;
            }))
            return;
        RowTally& t = rowTallies_[static_cast<std::size_t>(b)];
        t.smallest = boundLimit_;
        tallyRows(t, type.data(), rhs.data(), first, count, nl_);
        std::int64_t n = 0;
        for (std::int32_t i = first; i < last; ++i) {
            if (counts[i] < 0) return fail(false);
            n += counts[i];
        }
        std::int64_t at = placed_.fetch_add(n, std::memory_order_relaxed);
        if (at + n > entries_) return fail(false);
        Piece* mine = nullptr;
        for (std::int32_t i = first; i < last;) {
            const std::int32_t from = i;
            std::int64_t k = 0;
            while (i < last && (i == from || k < kPieceEntries)) k += counts[i++];
            Piece* p = &pieces[pieceCount_.fetch_add(1, std::memory_order_relaxed)];
            p->first = from;
            p->last = i;
            p->at = at;
            at += k;
            if (mine == nullptr) {
                mine = p;
                continue;
            }
#pragma omp task firstprivate(p)
            piece(p);
        }
        if (mine != nullptr) piece(mine);
    }

    // After the blocks: 0, else 1 the library refused, 2 no memory.
    std::int32_t failure() const { return failure_.load(); }
    std::span<const Piece> tallied() const { return {pieces.data(), pieceCount_.load()}; }
    // The rows' tallies added up.
    RowTally rowTally() const {
        RowTally sum;
        sum.smallest = boundLimit_;
        for (const RowTally& t : rowTallies_) {
            sum.nonzeros += t.nonzeros;
            sum.nlRows += t.nlRows;
            sum.lessRows += t.lessRows;
            sum.eqRows += t.eqRows;
            sum.greaterRows += t.greaterRows;
            sum.smallest = std::min(sum.smallest, t.smallest);
            sum.largest = std::max(sum.largest, t.largest);
        }
        return sum;
    }
    // Column j's count of nonzero constraint entries and its marks.
    std::int32_t columnCount(std::int32_t j) const {
        const auto u = static_cast<std::size_t>(j);
        std::int32_t k = carried_.load(std::memory_order_relaxed) || !ownCounts_ ? sharedCount_[u] : 0;
        if (ownCounts_)
            for (std::size_t t = 0, n = static_cast<std::size_t>(nv_); t < static_cast<std::size_t>(threads_); ++t)
                k += ownCount_[t * n + u];
        return k;
    }
    unsigned char columnMarks(std::int32_t j) const {
        return marked_.load(std::memory_order_relaxed) ? colMark_[static_cast<std::size_t>(j)] : 0;
    }

    std::unique_ptr<std::int32_t[]> rowCount, entryCol;
    std::vector<Piece> pieces;

private:
    void fail(bool noMemory) {
        const std::int32_t code = noMemory ? 2 : 1;
        std::int32_t was = failure_.load(std::memory_order_relaxed);
        while (was < code && !failure_.compare_exchange_weak(was, code)) {}
    }
    bool guarded(auto&& f) {
        try {
            if (f()) return true;
            fail(false);
        } catch (const std::bad_alloc&) {
            fail(true);
        } catch (...) {
            fail(false);
        }
        return false;
    }
    void piece(Piece* p) {
        guarded([&] {
            if (threads_ == 1) return tally<false>(*p);
            return tally<true>(*p);
        });
    }

    template <bool Threads>
    unsigned char mark(std::int32_t j, unsigned char bit) {
        unsigned char& m = colMark_[static_cast<std::size_t>(j)];
        marked_.store(true, std::memory_order_relaxed);
        if constexpr (Threads) return std::atomic_ref<unsigned char>(m).fetch_or(bit, std::memory_order_relaxed);
        const unsigned char old = m;
        m = static_cast<unsigned char>(old | bit);
        return old;
    }
    template <bool Threads>
    void addShared(std::int32_t j, std::int32_t c) {
        std::int32_t& k = sharedCount_[static_cast<std::size_t>(j)];
        if constexpr (Threads) std::atomic_ref<std::int32_t>(k).fetch_add(c, std::memory_order_relaxed);
        else k += c;
    }

    template <bool Threads>
    bool tally(Piece& p) {
        std::int32_t first = p.first, count = p.last - p.first;
        const std::int32_t* counts = rowCount.get() + first;
        std::int32_t* col = entryCol.get() + p.at;
        std::int64_t n = 0;
        for (std::int32_t i = 0; i < count; ++i) n += counts[i];
        p.smallest = boundLimit_;
        if (n == 0) return true;
        // The values of a piece, one buffer a thread: a piece runs on one thread from start
        // to end.
        const auto thread = static_cast<std::size_t>(omp_get_thread_num());
        auto& value = values_[thread];
        if (value.size < static_cast<std::size_t>(n)) {
            value.at = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n));
            value.size = static_cast<std::size_t>(n);
        }
        const double* v = value.at.get();
        if (ZSGETLPCONSTRAINTDATARANGE(model_, &first, &count, nullptr, col, value.at.get()) != 0) return false;
        unsigned char* own = ownCounts_ ? ownCount_.get() + thread * static_cast<std::size_t>(nv_) : nullptr;
        bool carried = false;
        std::int64_t entries = 0, nonzeros = 0, unitEntries = 0;
        double smallest = boundLimit_, largest = 0;
        std::int64_t k = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            for (const std::int64_t e = k + counts[i]; k < e; ++k) {
                const std::int32_t j = col[k];
                if (j < 0 || j >= nv_) {
                    col[k] = -1;
                    continue;
                }
                ++entries;
                if (nl_.have && nl_.at(first + i, j)) mark<Threads>(j, kNonlinearEntry);
                const double a = std::fabs(v[k]);
                if (a == 0) {
                    if ((mark<Threads>(j, kOneZero) & kOneZero) != 0) mark<Threads>(j, kTwoZeros);
                    col[k] = -1;
                    continue;
                }
                smallest = std::min(smallest, a);
                largest = std::max(largest, a);
                ++nonzeros;
                if (a == 1) ++unitEntries;
                if (own == nullptr) {
                    addShared<Threads>(j, 1);
                } else if (++own[j] == 0) {
                    addShared<Threads>(j, 256);
                    carried = true;
                }
            }
        }
        if (carried) carried_.store(true, std::memory_order_relaxed);
        p.entries = entries;
        p.nonzeros = nonzeros;
        p.unitEntries = unitEntries;
        p.smallest = smallest;
        p.largest = largest;
        return true;
    }

    const std::int64_t* model_;
    std::int32_t nv_, nc_;
    std::int64_t entries_;
    std::int32_t threads_;
    double boundLimit_;
    const NonlinearParts& nl_;
    std::int64_t blockRows_ = 1;
    std::int32_t blocks_ = 0;
    bool ownCounts_ = false;
    ZeroedArray<unsigned char> ownCount_, colMark_;
    ZeroedArray<std::int32_t> sharedCount_;
    std::atomic<std::int64_t> placed_{0};
    std::atomic<std::size_t> pieceCount_{0};
    std::atomic<std::int32_t> failure_{0};
    std::atomic<bool> carried_{false}, marked_{false};
    struct Buffer {
        std::unique_ptr<double[]> at;
        std::size_t size = 0;
    };
    std::vector<Buffer> values_;
    std::vector<RowTally> rowTallies_;
};

}  // namespace

// The report is worked out from the library's rows, read once a block at a time: the
// columns' counts and marks as the entries go by, then, from the counts, each row's weight
// of column pairs. No column form is built and nothing is ordered, so the figures, sums of
// integers and extremes, are the same whatever the thread count.
extern "C" void RUNSTATS(std::int32_t*, KSMTYPE* state, std::int32_t*, std::int32_t* status) {
    *status = 0;
    try {
        std::int32_t nv = 0, nc = 0, d[8] = {};
        const std::int64_t* model = &state->ZSMODELHANDLE;
        if (state->ZSMODELHANDLE == 0 ||
            ZSGETDIMENSIONS(model, &nv, &nc, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]) != 0) {
            *status = 1;
            return;
        }
        nv = std::max(nv, 0);
        nc = std::max(nc, 0);
        const auto snv = static_cast<std::size_t>(nv);
        const std::int64_t totalEntries = std::max(d[0], 0);
        const bool parallel = statsThreads(state) > 1 &&
                              (totalEntries >= kParallelEntries || nv >= kParallelColumns || nc >= kParallelColumns);
        const std::int32_t threads = parallel ? statsThreads(state) : 1;
        const NonlinearParts nl = readNonlinear(model, nv, nc, d);
        const double boundLimit = state->BOUNDLIMIT;

        // The objective is read on the thread that hands out the blocks of rows once it has;
        // the blocks beside it.
        std::int32_t objsense = 1;
        double objconst = 0;
        auto cost = freshArray<double>(snv, threads);
        std::int32_t wholeRead = 0;
        RowPass rows(model, nv, nc, totalEntries, threads, boundLimit, nl);
#pragma omp parallel num_threads(threads) if (parallel)
#pragma omp single
        {
            for (std::int32_t b = 0; b < rows.blocks(); ++b) {
#pragma omp task firstprivate(b)
                rows.block(b);
            }
            wholeRead = ZSGETLPDATA7(model, &objsense, &objconst, cost.get(), nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr);
        }
        if (rows.failure() != 0 || wholeRead != 0) {
            *status = rows.failure() == 2 ? 2 : 1;
            return;
        }
        const RowTally rowTally = rows.rowTally();

        StatsFigures f;
        f.rows = nc + 1;
        f.vars = nv;
        double smallest = rowTally.smallest, largest = rowTally.largest;
        const std::span<const Piece> pieces = rows.tallied();
        for (const Piece& p : pieces) {
            f.nonzeros += p.entries;
            f.constraintNz += p.nonzeros;
            f.unitEntries += p.unitEntries;
            smallest = std::min(smallest, p.smallest);
            largest = std::max(largest, p.largest);
        }
        // The columns: the objective's entry (its row nonlinear where the objective is), the
        // single columns and those with a nonlinear entry, and the weight each of a column's
        // k nonzero constraint entries gives its row, min(k - 1, 8). Then each row's weight
        // takes the place of its entry count.
        auto pairWeight = freshArray<unsigned char>(snv, threads);
        std::int32_t* weight = rows.rowCount.get();
        std::int64_t objEntries = 0, singleCols = 0, nlVars = 0, pairTotal = 0;
#pragma omp parallel num_threads(threads) if (parallel)
        {
#pragma omp for schedule(static) reduction(+ : objEntries, singleCols, nlVars, pairTotal) \
    reduction(min : smallest) reduction(max : largest)
            for (std::int32_t j = 0; j < nv; ++j) {
                const auto u = static_cast<std::size_t>(j);
                const bool objNonlinear = nl.inObjective(j);
                const bool inObjective = cost[u] != 0 || objNonlinear;
                const unsigned char mark = rows.columnMarks(j);
                const std::int32_t k = rows.columnCount(j);
                const std::int64_t total = std::int64_t{k} + ((mark & kOneZero) != 0 ? 1 : 0) +
                                           ((mark & kTwoZeros) != 0 ? 1 : 0) + (inObjective ? 1 : 0);
                if (total <= 1) ++singleCols;
                if ((mark & kNonlinearEntry) != 0 || objNonlinear) ++nlVars;
                if (inObjective) {
                    ++objEntries;
                    if (const double a = std::fabs(cost[u]); a != 0) {
                        smallest = std::min(smallest, a);
                        largest = std::max(largest, a);
                    }
                }
                const std::int32_t c = k > 1 ? std::min(k - 1, 8) : 0;
                pairWeight[u] = static_cast<unsigned char>(c);
                pairTotal += std::int64_t{k - 1} * c;
            }
#pragma omp for schedule(dynamic, 1)
            for (std::size_t q = 0; q < pieces.size(); ++q) {
                const Piece& p = pieces[q];
                const std::int32_t* col = rows.entryCol.get() + p.at;
                for (std::int32_t i = p.first; i < p.last; ++i) {
                    std::int32_t w = 0;
                    for (const std::int32_t* e = col + weight[i]; col < e; ++col)
                        if (*col >= 0) w += pairWeight[static_cast<std::size_t>(*col)];
                    weight[i] = w;
                }
            }
        }
        f.nonzeros += objEntries + rowTally.nonzeros;
        f.smallest = smallest;
        f.largest = largest;
        f.singleCols = singleCols;
        f.nlVars = nlVars;
        f.nlObjective = nl.objectiveIsNonlinear();
        f.nlRows = rowTally.nlRows + (f.nlObjective ? 1 : 0);
        f.lessRows = rowTally.lessRows;
        f.eqRows = rowTally.eqRows;
        f.greaterRows = rowTally.greaterRows;
        f.minimise = objsense != -1;
        f.gubs = f.rows - heaviestRowsCovering(weight, nc, pairTotal) - 1;
        printStats(state, f);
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
