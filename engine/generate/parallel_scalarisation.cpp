#include "engine/generate/parallel_scalarisation.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/compiler/interrupt_polling.h"
#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/timers.h"
#include "engine/generate/bound_loops.h"
#include "engine/generate/row_scalariser.h"
#include "engine/generate/scalar_code.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/serial_scalarisation.h"
#include "engine/generate/thread_count.h"
#include "engine/generate/variable_types.h"
#include "numerics/page_prefault.h"

namespace {

std::int32_t intAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int32_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || i > state->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

// What the store needs of every row once it is walked.
struct RowCounts {
    std::int32_t nwords = 0, nnums = 0, property = 0, rndflag = 0;
};

// Units' lists one after another, as a thread walked them: given back chunk by chunk
// once gathered into the store, so that the rows' lists and the store are not both held
// whole.
struct Chunk {
    std::vector<std::int32_t> words;
    std::vector<double> nums;
    std::atomic<std::int32_t> partsLeft{0};

    void release() {
        releasePages(words.data(), words.size() * sizeof(std::int32_t));
        releasePages(nums.data(), nums.size() * sizeof(double));
        words = {};
        nums = {};
    }
};

// Words a chunk takes before the next unit starts a new one.
constexpr std::size_t CHUNK_WORDS = std::size_t{1} << 16;

// A run of consecutive rows walked by one thread. Short rows share their thread's chunk,
// so that a model of many short rows does not pay two heap arrays and their trims per
// row; every row while tracing keeps arrays of its own, and a row walked in member ranges
// keeps its ranges' (the unit then holds that one row).
struct Unit {
    std::int32_t first = 0, last = 0;  // row positions first..last - 1 (0-based)
    bool own = false;
    // Shared lists: the unit's stretch of its chunk; constants are numbered from the
    // unit's first one.
    Chunk* chunk = nullptr;
    std::int32_t wordAt = 0, wordsEnd = 0, numAt = 0, numsEnd = 0;
    // Own arrays.
    std::int64_t code = 0, numbers = 0;
    std::int32_t status = 0;
    rowscal::RowResult result;  // the own row's, or the unit's failing row's
    std::string trace;          // the shared rows' trace lines, in row order
    std::unique_ptr<rowscal::SplitRow> ranges;
    Unit() = default;
    Unit(Unit&& o) noexcept
        : first(o.first), last(o.last), own(o.own), chunk(o.chunk), wordAt(o.wordAt),
          wordsEnd(o.wordsEnd), numAt(o.numAt), numsEnd(o.numsEnd), code(o.code), numbers(o.numbers),
          status(o.status), result(std::move(o.result)), trace(std::move(o.trace)), ranges(std::move(o.ranges)) {
        o.code = o.numbers = 0;
    }
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;
    Unit& operator=(Unit&&) = delete;
    ~Unit() {
        FREEALLOC(&code);
        FREEALLOC(&numbers);
    }
};

// Appends a row's words and constants to its unit's stretch of the chunk.
class UnitSink final : public rowscal::RowSink {
public:
    UnitSink(Chunk& chunk, std::int32_t numBase)
        : chunk_(chunk), numBase_(numBase - 1 - static_cast<std::int32_t>(chunk.nums.size())) {}
    std::int32_t reserve(std::string&) override { return rowscal::OK; }
    bool reserves() const override { return false; }
    void word(std::int32_t w) override { chunk_.words.push_back(w); }
    std::int32_t number(double x) override {
        chunk_.nums.push_back(x);
        chunk_.words.push_back(static_cast<std::int32_t>(chunk_.nums.size()) + numBase_);
        return rowscal::OK;
    }
    bool position(std::int32_t& words, std::int32_t& nums) const override {
        words = static_cast<std::int32_t>(chunk_.words.size());
        nums = static_cast<std::int32_t>(chunk_.nums.size());
        return true;
    }
    void rewind(std::int32_t words, std::int32_t nums) override {
        chunk_.words.resize(static_cast<std::size_t>(words));
        chunk_.nums.resize(static_cast<std::size_t>(nums));
    }
    Lists lists() override { return {&chunk_.words, &chunk_.nums, numBase_}; }

private:
    Chunk& chunk_;
    std::int32_t numBase_;
};

void traceLine(KSMTYPE* state, const std::string& line) {
    PUTLINE(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(line.size()));
}

void timeTrace(KSMTYPE* state, const char* label, std::int32_t from) {
    if (state->TRACELEVEL <= 0) return;
    std::int32_t now = 0;
    CLOCKHS(&now);
    char line[80];
    std::snprintf(line, sizeof line, "%s%.2f", label, static_cast<double>(now - from) / 100.0);
    traceLine(state, line);
    traceLine(state, "");
    PRINTB();
}

// A row whose loops at its own level have at least this many members is walked in member
// ranges, spread over the threads with the other rows: one such row would otherwise keep
// a single thread busy long after the others are done.
constexpr std::int32_t SPLIT_MEMBERS = 16384;
constexpr std::int32_t RANGE_MEMBERS = 4096;  // fewest members of one range

// More rows started (none: counted already): the progress count, and on the calling
// thread (the only one that talks to the host) the status bar and the interrupt poll.
void progress(KSMTYPE* state, std::atomic<std::int32_t>& done, std::atomic<std::int32_t>& interrupt,
              std::int32_t rows = 1) {
    std::int32_t count = rows > 0 ? done.fetch_add(rows) + rows : done.load(std::memory_order_relaxed);
    if (omp_get_thread_num() != 0) return;
    KSBUPDT(&count);
    if (interrupt.load() != 0) return;
    const std::int32_t polled = POLLROWPROGRESS(state);
    if (polled > 0) {
        std::int32_t none = 0;
        interrupt.compare_exchange_strong(none, polled);
    }
}

void lowerTo(std::atomic<std::int32_t>& first, std::int32_t i) {
    std::int32_t now = first.load();
    while (i < now && !first.compare_exchange_weak(now, i)) {
    }
}

// Most rows a shared unit holds: enough to spread the cost of a unit, few enough that
// the units of a model of long rows still spread over the threads.
constexpr std::int32_t UNIT_ROWS = 64;

// The units of n rows: a row already walked in ranges stands alone, and so does every
// row while tracing (its trace lines come from walking into its own arrays). A unit also
// ends once its rows' work (their loops' members, `work`, empty for one each)
// reaches a sixteenth of a thread's share: a statement of a few long rows after many
// short ones would otherwise leave its rows to one or two threads.
std::vector<Unit> makeUnits(std::int32_t n, std::int32_t threads, bool tracing,
                            const std::vector<std::int8_t>& walked,
                            const std::vector<std::int32_t>& work) {
    const std::int32_t per = std::clamp(n / (16 * threads), 1, UNIT_ROWS);
    const auto workOf = [&](std::int32_t i) -> std::int64_t {
        return work.empty() ? 1 : std::max(1, work[static_cast<std::size_t>(i)]);
    };
    std::int64_t total = 0;
    for (std::int32_t i = 0; i < n; ++i) total += workOf(i);
    const std::int64_t share = std::max<std::int64_t>(1, total / (16 * std::int64_t{threads}));
    std::vector<Unit> units;
    units.reserve(static_cast<std::size_t>(n / per + 1));
    for (std::int32_t i = 0; i < n;) {
        Unit u;
        u.first = i;
        if (tracing || walked[static_cast<std::size_t>(i)] != 0) {
            u.own = true;
            u.last = ++i;
        } else {
            std::int64_t held = 0;
            while (i < n && i - u.first < per && walked[static_cast<std::size_t>(i)] == 0 &&
                   (held < share || i == u.first))
                held += workOf(i++);
            u.last = i;
        }
        units.push_back(std::move(u));
    }
    return units;
}

// Walks the rows of a shared unit one after another, up to its first failing row (the
// unit keeps its status and result) or until the others ask it to stop.
void walkShared(std::int32_t* pool, KSMTYPE* state, Unit& u, std::deque<Chunk>& own,
                std::vector<RowCounts>& counts, boundloop::MemberIndex& index,
                std::atomic<std::int32_t>& failed, std::atomic<std::int32_t>& interrupt,
                std::atomic<std::int32_t>& done) {
    const std::int32_t base = state->GENBASE;
    if (own.empty() || own.back().words.size() >= CHUNK_WORDS) {
        own.emplace_back();
        own.back().words.reserve(CHUNK_WORDS + CHUNK_WORDS / 8);
    }
    Chunk& chunk = own.back();
    u.chunk = &chunk;
    u.wordAt = u.wordsEnd = static_cast<std::int32_t>(chunk.words.size());
    u.numAt = u.numsEnd = static_cast<std::int32_t>(chunk.nums.size());
    UnitSink sink(chunk, state->SCNUMBASE);
    std::array<std::int32_t, rowscal::MAXFRAME> frame{};
    rowscal::RowWalker walker(pool, state, sink, &index);
    // Counted once for the unit: threads counting row by row would take turns at the count.
    if (u.first > failed.load(std::memory_order_relaxed) || interrupt.load(std::memory_order_relaxed) != 0)
        return;
    done.fetch_add(u.last - u.first);
    for (std::int32_t i = u.first; i < u.last; ++i) {
        if (i > failed.load(std::memory_order_relaxed) || interrupt.load(std::memory_order_relaxed) != 0)
            return;
        progress(state, done, interrupt, 0);
        const std::int32_t row = intAt(pool, state, state->ROWORDER, base + i + 1);
        const std::span<const std::int32_t> at = rowscal::rowFrame(pool, state, row);
        rowscal::RowResult result;
        const auto words0 = static_cast<std::int32_t>(chunk.words.size());
        const auto nums0 = static_cast<std::int32_t>(chunk.nums.size());
        std::int32_t st = rowscal::FRAME_LONG;
        if (at.size() <= frame.size()) {
            // Sets are not computed here, but the pool is read through the frame: a copy.
            std::copy(at.begin(), at.end(), frame.begin());
            st = walker.walk(intAt(pool, state, state->ROWCODESTART, row),
                             std::span<const std::int32_t>(frame.data(), at.size()), result);
        }
        if (!result.trace.empty()) u.trace += result.trace;
        RowCounts& c = counts[static_cast<std::size_t>(i)];
        u.wordsEnd = static_cast<std::int32_t>(chunk.words.size());
        u.numsEnd = static_cast<std::int32_t>(chunk.nums.size());
        c.nwords = u.wordsEnd - words0;
        c.nnums = u.numsEnd - nums0;
        c.property = result.property;
        c.rndflag = result.rndflag;
        if (st != 0) {
            u.status = st;
            u.result = std::move(result);
            lowerTo(failed, i);
            return;
        }
    }
}

// Every row walked, rows spread over the threads in units. Returns the status of the
// first failing row in row order, NEEDS_SET when a row needs a set not yet computed, or
// the interrupt state (as a negative value below -1).
std::int32_t scalariseRows(std::int32_t* pool, KSMTYPE* state, std::vector<Unit>& units,
                           std::vector<RowCounts>& counts, std::vector<std::deque<Chunk>>& chunks) {
    const auto n = static_cast<std::int32_t>(counts.size());
    const std::int32_t base = state->GENBASE;
    const std::int32_t threads = std::max(1, GETNUMTHREADS(state));
    const bool tracing = state->TRACELEVEL > 0;
    const bool traceRows = state->TRACELEVEL > 3;
    // The first failing row so far (n for none): rows after it are not walked, rows before
    // it still are, so that the failure reported is the first in row order, as on one
    // thread.
    // Apart, each on its own cache line: every row reads the first two, and the count is
    // written by every unit.
    alignas(64) std::atomic<std::int32_t> failed{n};
    alignas(64) std::atomic<std::int32_t> interrupt{0};
    alignas(64) std::atomic<std::int32_t> done{0};
    std::vector<std::int8_t> walked(static_cast<std::size_t>(n), 0);
    std::vector<std::int32_t> work;
    std::vector<std::pair<std::int32_t, std::unique_ptr<rowscal::SplitRow>>> split;  // in row order
    if (threads > 1 && !tracing) {
        work.assign(static_cast<std::size_t>(n), 1);
        // The rows of one statement share their code and their frame's length, and so
        // their loops: they are looked at once per statement.
        std::int32_t lastCode = -1, members = 0;
        std::size_t lastFrame = 0;
        for (std::int32_t i = 1; i <= n; ++i) {
            const std::int32_t row = intAt(pool, state, state->ROWORDER, base + i);
            const std::int32_t code = intAt(pool, state, state->ROWCODESTART, row);
            const std::size_t frame = rowscal::rowFrame(pool, state, row).size();
            if (code != lastCode || frame != lastFrame) {
                members = rowscal::splitMembers(pool, state, row);
                lastCode = code;
                lastFrame = frame;
            }
            work[static_cast<std::size_t>(i - 1)] = members;
            if (members < SPLIT_MEMBERS) continue;
            const std::int32_t ranges = std::min(4 * threads, members / RANGE_MEMBERS);
            std::unique_ptr<rowscal::SplitRow> s;
            try {
                s = std::make_unique<rowscal::SplitRow>(pool, state, row, ranges);
            } catch (...) {
                continue;  // walked whole
            }
            if (s->ranges() < 2) continue;
            walked[static_cast<std::size_t>(i - 1)] = 1;
            split.emplace_back(i - 1, std::move(s));
        }
    }
    units = makeUnits(n, threads, tracing, walked, work);
    // The split rows' ranges come first: they are done while the other rows are walked.
    struct Range {
        std::int32_t unit, k;
    };
    std::vector<Range> ranges;
    for (std::size_t k = 0, next = 0; k < units.size() && next < split.size(); ++k) {
        Unit& u = units[k];
        if (u.first != split[next].first) continue;
        u.ranges = std::move(split[next++].second);
        for (std::int32_t r = 0; r < u.ranges->ranges(); ++r) ranges.push_back({static_cast<std::int32_t>(k), r});
    }
    split.clear();

    std::vector<std::string> rowTrace(traceRows ? static_cast<std::size_t>(n) : 0);
    boundloop::MemberIndex index;
    // A row walked whole into arrays of its own; counted: its start is counted already.
    const auto walkOwn = [&](Unit& u, bool counted) {
        const std::int32_t i = u.first + 1;
        if (traceRows) {
            char line[64];
            std::snprintf(line, sizeof line, "(row,thread): %d %d", base + i, omp_get_thread_num());
            try {
                rowTrace[static_cast<std::size_t>(i - 1)] = line;
            } catch (...) {
                // A lost trace line is no reason to stop.
            }
        }
        progress(state, done, interrupt, counted ? 0 : 1);
        RowCounts& c = counts[static_cast<std::size_t>(i - 1)];
        const std::int32_t row = intAt(pool, state, state->ROWORDER, base + i);
        try {
            u.status = rowscal::loadFrameQuiet(pool, state, row, false, &u.code, &c.nwords, &u.numbers,
                                               &c.nnums, u.result, &index);
        } catch (...) {
            u.status = rowscal::NO_MEMORY;
        }
        c.property = u.result.property;
        c.rndflag = u.result.rndflag;
        if (u.status != 0) lowerTo(failed, u.first);
    };
    const auto skipped = [&](const Unit& u) {
        return u.first > failed.load(std::memory_order_relaxed) || interrupt.load(std::memory_order_relaxed) != 0;
    };
    const auto nunits = static_cast<std::int32_t>(units.size());
    const auto nranges = static_cast<std::int32_t>(ranges.size());
    const std::int32_t tasks = nranges + nunits;
    chunks.resize(static_cast<std::size_t>(threads));
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (tasks > 1)
    for (std::int32_t t = 0; t < tasks; ++t) {
        if (t < nranges) {
            const Range& r = ranges[static_cast<std::size_t>(t)];
            Unit& u = units[static_cast<std::size_t>(r.unit)];
            if (skipped(u)) continue;
            if (r.k == 0) progress(state, done, interrupt);
            u.ranges->walk(r.k);
            continue;
        }
        Unit& u = units[static_cast<std::size_t>(t - nranges)];
        if (skipped(u) || u.ranges) continue;
        if (!u.own) {
            try {
                walkShared(pool, state, u, chunks[static_cast<std::size_t>(omp_get_thread_num())], counts,
                           index, failed, interrupt, done);
            } catch (...) {
                // Short of memory somewhere in the unit: its first row stands for it.
                u.status = rowscal::NO_MEMORY;
                lowerTo(failed, u.first);
            }
            continue;
        }
        walkOwn(u, false);
    }
    // A split row whose ranges do not join is walked whole, as on one thread.
    std::vector<std::int32_t> whole;
    for (std::int32_t k = 0; k < nunits; ++k) {
        Unit& u = units[static_cast<std::size_t>(k)];
        if (!u.ranges) continue;
        RowCounts& c = counts[static_cast<std::size_t>(u.first)];
        if (u.ranges->finish(u.result, c.nwords, c.nnums) == rowscal::OK) {
            c.property = u.result.property;
            c.rndflag = u.result.rndflag;
            continue;
        }
        u.ranges.reset();
        c = RowCounts{};
        u.result = rowscal::RowResult{};
        whole.push_back(k);
    }
    const auto nwhole = static_cast<std::int32_t>(whole.size());
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (nwhole > 1)
    for (std::int32_t j = 0; j < nwhole; ++j) {
        Unit& u = units[static_cast<std::size_t>(whole[static_cast<std::size_t>(j)])];
        if (!skipped(u)) walkOwn(u, true);
    }

    // Traces in row order, each row's own lines after its "(row,thread): " line.
    for (const Unit& u : units) {
        if (!u.own) {
            rowscal::writeTrace(state, u.trace);
            continue;
        }
        const auto i = static_cast<std::size_t>(u.first);
        if (traceRows && !rowTrace[i].empty()) {
            traceLine(state, rowTrace[i]);
            PRINTB();
        }
        rowscal::writeTrace(state, u.result.trace);
    }
    std::int32_t count = done.load();
    KSBUPDT(&count);
    // The first failure in row order decides, whatever the schedule was.
    for (const Unit& u : units) {
        if (u.status != 0) {
            if (u.status != rowscal::NEEDS_SET) rowscal::publishResult(state, u.result);
            return u.status;
        }
    }
    if (const std::int32_t i = interrupt.load(); i > 0) return -1 - i;
    return 0;
}

// A part of one unit's lists to copy: its first word and constant and the next part's,
// and where its first word and constant go from the unit's first row's place. range: the
// split row's range it is, -1 for the unit's own lists.
struct CopyPart {
    std::int32_t unit, range, words, wordsEnd, nums, numsEnd, wordAt, numAt;
};

// A row walked in ranges is copied range by range, so that one long row does not keep a
// single thread copying long after the others are done.
std::vector<CopyPart> copyParts(std::vector<Unit>& units, const std::vector<RowCounts>& counts) {
    std::vector<CopyPart> parts;
    parts.reserve(units.size());
    for (std::size_t k = 0; k < units.size(); ++k) {
        Unit& u = units[k];
        const auto unit = static_cast<std::int32_t>(k);
        if (u.ranges) {
            for (std::int32_t r = 0; r < u.ranges->ranges(); ++r) {
                const rowscal::SplitRow::Piece p = u.ranges->piece(r);
                parts.push_back({unit, r, p.wordsFrom, p.wordsTo, p.numsFrom, p.numsTo, p.wordAt, p.numAt});
            }
            continue;
        }
        if (!u.own) {
            if (u.chunk == nullptr) continue;  // not walked: the run stopped before it
            const std::int32_t words = u.wordsEnd - u.wordAt, nums = u.numsEnd - u.numAt;
            parts.push_back({unit, -1, 0, words, 0, nums, 0, 0});
            u.chunk->partsLeft.fetch_add(1);
            continue;
        }
        const RowCounts& c = counts[static_cast<std::size_t>(u.first)];
        parts.push_back({unit, -1, 0, c.nwords, 0, c.nnums, 0, 0});
    }
    return parts;
}

std::int32_t assemble(std::int32_t* pool, KSMTYPE* state, std::vector<Unit>& units,
                      const std::vector<RowCounts>& counts, std::int32_t started) {
    using namespace scalarise;
    const auto n = static_cast<std::int32_t>(counts.size());
    const std::int32_t base = state->GENBASE;
    std::int32_t st = 0;
    const std::int32_t threads = std::max(1, GETNUMTHREADS(state));
    // Per-row passes over a model of many short rows run side by side; the row properties
    // are added in row order, on this thread.
    if (state->GENSTATE >= 0 && state->ROWRNDFLAGS >= 1) {
        std::int32_t* flags = blockPtr<std::int32_t>(pool, state, state->ROWRNDFLAGS);
        const std::int32_t size = state->BLKSIZE[state->ROWRNDFLAGS];
#pragma omp parallel for schedule(static) num_threads(threads) if (n > 4096)
        for (std::int32_t i = 1; i <= n; ++i) {
            const std::int32_t row = intAt(pool, state, state->ROWORDER, base + i);
            if (row >= 1 && row <= size) flags[row - 1] = counts[static_cast<std::size_t>(i - 1)].rndflag;
        }
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        const RowCounts& r = counts[static_cast<std::size_t>(i - 1)];
        if (r.property > 0) {
            std::int32_t rr = intAt(pool, state, state->ROWORDER, base + i), code = r.property;
            ADDCONPROP(pool, state, &rr, &code, &st);
            if (st != 0) return 6;
        }
    }
    timeTrace(state, " SCALARIZATION LOOP 1 TIME: ", started);

    BUILDVTYPEARRAY_P(pool, state, &st);
    if (st != 0) return 6;
    if ((st = allocRowTables(state, n))) return st;
    state->SCINSCOUNT = 0;
    if (state->OBJROW < 1 && (st = writeDummyObjective(pool, state))) return st == 1 ? 6 : st;
    const std::int32_t m = n - (state->OBJROW >= 1 ? 1 : 0);
    if ((st = writeDummyConstraint(pool, state, m))) return 6;

    // Where each row goes: fixed by the row order alone.
    std::vector<std::int32_t> wordStart(static_cast<std::size_t>(n) + 1), numStart(static_cast<std::size_t>(n) + 1);
    std::int64_t w = state->SCINSCOUNT, c = state->SCNUMCOUNT;
    std::int32_t q = n + 1;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (intAt(pool, state, state->ROWORDER, base + i) == state->OBJROW) q = i;
        wordStart[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(w + 1);
        numStart[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(c + 1);
        w += counts[static_cast<std::size_t>(i - 1)].nwords;
        c += counts[static_cast<std::size_t>(i - 1)].nnums;
        if (w > 2147483000 || c > 2147483000) return 6;
    }
    state->SCINSCOUNT = static_cast<std::int32_t>(w);
    state->SCNUMCOUNT = static_cast<std::int32_t>(c);
    if ((st = trimStore(state))) return st;

    std::int32_t gatherStart = 0;
    CLOCKHS(&gatherStart);
    std::int32_t* words = heapElems<std::int32_t>(state->SCINSTR);
    double* numbers = heapElems<double>(state->SCNUMBERS);
    auto* rowBeg = heapElems<std::int32_t>(state->SCROWBEG);
    auto* rowLen = heapElems<std::int32_t>(state->SCROWLEN);
    auto* rowType = heapElems<char>(state->SCROWTYPE);
    const std::int32_t dummy = state->SCDUMMYROW;
    std::vector<std::int32_t> rowOf(static_cast<std::size_t>(n) + 1), typeOf(static_cast<std::size_t>(n) + 1);
#pragma omp parallel for schedule(static) num_threads(threads) if (n > 4096)
    for (std::int32_t i = 1; i <= n; ++i) {
        rowOf[static_cast<std::size_t>(i)] = intAt(pool, state, state->ROWORDER, base + i);
        typeOf[static_cast<std::size_t>(i)] = intAt(pool, state, state->ROWTYPECODES, rowOf[static_cast<std::size_t>(i)]);
    }
    const std::int32_t obj = state->OBJROW;
    std::int32_t objBeg = state->SCOBJBEG, objLen = state->SCOBJLEN, objSense = state->SCOBJSENSE;

    const std::vector<CopyPart> parts = copyParts(units, counts);
    const auto nparts = static_cast<std::int32_t>(parts.size());
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (nparts > 1)
    for (std::int32_t p = 0; p < nparts; ++p) {
        const CopyPart& part = parts[static_cast<std::size_t>(p)];
        const Unit& u = units[static_cast<std::size_t>(part.unit)];
        const auto iu = static_cast<std::size_t>(u.first + 1);
        const std::int32_t* from = nullptr;
        const double* consts = nullptr;
        if (part.range >= 0) {
            const rowscal::SplitRow::Piece p = u.ranges->piece(part.range);
            from = p.words;
            consts = p.nums;
        } else {
            from = u.own ? heapElems<std::int32_t>(u.code) : u.chunk->words.data() + u.wordAt;
            consts = u.own ? heapElems<double>(u.numbers) : u.chunk->nums.data() + u.numAt;
        }
        scode::copyShiftingConstants(from, part.words, part.wordsEnd, numStart[iu] - 1 + part.numAt - part.nums,
                                     words + (wordStart[iu] - 1 + part.wordAt));
        if (part.numsEnd > part.nums)
            std::copy(consts + part.nums, consts + part.numsEnd, numbers + (numStart[iu] - 1 + part.numAt));
        if (part.range >= 0)
            u.ranges->release(part.range);
        else if (!u.own && u.chunk->partsLeft.fetch_sub(1) == 1)
            u.chunk->release();
    }
    const std::int32_t q0 = q;
#pragma omp parallel for schedule(static) num_threads(threads) if (n > 4096)
    for (std::int32_t i = 1; i <= n; ++i) {
        const auto iu = static_cast<std::size_t>(i);
        if (rowOf[iu] == obj) continue;
        const std::int32_t k = i + dummy - (q0 < i ? 1 : 0);
        rowBeg[k - 1] = wordStart[iu] - 1;
        rowLen[k - 1] = counts[iu - 1].nwords;
        rowType[k - 1] = scalarise::rowTypeChar(typeOf[iu]);
    }
    if (q <= n) {
        const auto iu = static_cast<std::size_t>(q);
        objBeg = wordStart[iu] - 1;
        objLen = counts[iu - 1].nwords;
        objSense = typeOf[iu] == -2 ? 1 : -1;
    }
    state->SCOBJBEG = objBeg;
    state->SCOBJLEN = objLen;
    state->SCOBJSENSE = objSense;
    timeTrace(state, " SCALARIZATION LOOP 2 TIME: ", gatherStart);
    return 0;
}

std::int32_t parallelRun(std::int32_t* pool, KSMTYPE* state, bool& fallBack) {
    scalarise::moveObjectiveFirst(pool, state);
    const std::int32_t n = std::max(0, state->LASTGENROW - state->GENBASE);
    state->SCOBJSENSE = state->SCOBJBEG = state->SCOBJLEN = 0;
    std::int32_t total = n;
    KSBPOST(state, &total, " Scalarizing model ...");
    std::vector<RowCounts> counts(static_cast<std::size_t>(n));
    std::vector<Unit> units;
    std::vector<std::deque<Chunk>> chunks;
    std::int32_t started = 0;
    CLOCKHS(&started);
    const std::int32_t st = scalariseRows(pool, state, units, counts, chunks);
    if (st == rowscal::NEEDS_SET) {
        fallBack = true;
        return 0;
    }
    if (st < -1) return scalarise::interruptStatus(-1 - st);
    if (st != 0) return st;
    return assemble(pool, state, units, counts, started);
}

}  // namespace

extern "C" void SCALARIZEMODEL_P(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    FREECONPROP(state);
    RLSSCALARINS(pool, state);
    bool fallBack = false;
    try {
        *status = parallelRun(pool, state, fallBack);
    } catch (...) {
        *status = 6;
    }
    KSBREMV();
    if (fallBack) {
        // A row needs a set that only the calling thread may compute: one thread, same store.
        FREECONPROP(state);
        RLSSCALARINS(pool, state);
        SCALARIZEMODEL(pool, state, status);
        return;
    }
    if (*status != 0) {
        RLSSCALARINS(pool, state);
        FREECONPROP(state);
    } else {
        TRIMCONPROP(state);
    }
}
