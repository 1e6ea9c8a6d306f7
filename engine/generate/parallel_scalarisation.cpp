#include "engine/generate/parallel_scalarisation.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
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

// One row's lists until they are gathered into the store: in a chunk of the thread that
// walked it (chunk `chunk` of thread `thread`, from wordAt and numAt on), or in arrays of
// its own (code, nums) when it was walked in member ranges. Held for every row at once,
// so the walk's report is kept only when it carries more than its property and rounding
// flag: trace lines, range cuts, or a failure.
struct RowLists {
    std::int64_t code = 0, nums = 0;
    std::int32_t thread = 0, chunk = -1, wordAt = 0, numAt = 0;
    std::int32_t nwords = 0, nnums = 0, status = 0, property = 0, rndflag = 0;
    std::unique_ptr<rowscal::RowResult> kept;
    RowLists() = default;
    RowLists(const RowLists&) = delete;
    RowLists& operator=(const RowLists&) = delete;
    ~RowLists() {
        FREEALLOC(&code);
        FREEALLOC(&nums);
    }

    void keep(rowscal::RowResult&& result) {
        property = result.property;
        rndflag = result.rndflag;
        if (status != 0 || !result.trace.empty() || !result.pieceWords.empty() ||
            !result.pieceNums.empty())
            kept = std::make_unique<rowscal::RowResult>(std::move(result));
    }
};

// Rows' lists one after another, as a thread walked them: gathered into the store and
// given back chunk by chunk, so that the rows' lists and the store are not both held
// whole.
struct ChunkLists {
    std::vector<std::int32_t> words;
    std::vector<double> nums;

    void release() {
        releasePages(words.data(), words.size() * sizeof(std::int32_t));
        releasePages(nums.data(), nums.size() * sizeof(double));
        words = {};
        nums = {};
    }
};

// Words a chunk takes before the next row starts a new one.
constexpr std::size_t CHUNK_WORDS = std::size_t{1} << 16;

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

// A row whose opening loop has at least this many members is walked in member ranges on
// all threads, before the rows are spread over them: one such row would otherwise keep a
// single thread busy long after the others are done.
constexpr std::int32_t SPLIT_MEMBERS = 16384;
constexpr std::int32_t RANGE_MEMBERS = 4096;  // fewest members of one range

// Every row into its own lists, rows spread over the threads. Returns the status of the
// first failing row in row order, NEEDS_SET when a row needs a set not yet computed, or
// the interrupt state (as a negative value below -1).
std::int32_t scalariseRows(std::int32_t* pool, KSMTYPE* state, std::vector<RowLists>& rows,
                           std::vector<std::vector<ChunkLists>>& chunks) {
    const std::int32_t n = static_cast<std::int32_t>(rows.size());
    const std::int32_t base = state->GENBASE;
    const std::int32_t threads = std::max(1, GETNUMTHREADS(state));
    const bool traceRows = state->TRACELEVEL > 3;
    std::atomic<std::int32_t> failed{0}, interrupt{0}, done{0};
    std::vector<std::string> rowTrace(traceRows ? static_cast<std::size_t>(n) : 0);
    std::vector<std::int8_t> walked(static_cast<std::size_t>(n), 0);
    if (threads > 1 && state->TRACELEVEL <= 0) {
        for (std::int32_t i = 1; i <= n; ++i) {
            const std::int32_t row = intAt(pool, state, state->ROWORDER, base + i);
            const std::int32_t members = rowscal::splitMembers(pool, state, row);
            if (members < SPLIT_MEMBERS) continue;
            RowLists& r = rows[static_cast<std::size_t>(i - 1)];
            const std::int32_t chunks = std::min(4 * threads, members / RANGE_MEMBERS);
            rowscal::RowResult result;
            try {
                r.status = rowscal::loadFrameSplit(pool, state, row, chunks, threads, &r.code,
                                                   &r.nwords, &r.nums, &r.nnums, result);
                if (r.status != rowscal::NOT_SPLIT) r.keep(std::move(result));
            } catch (...) {
                FREEALLOC(&r.code);
                FREEALLOC(&r.nums);
                r.nwords = r.nnums = 0;
                r.status = rowscal::NOT_SPLIT;
            }
            if (r.status == rowscal::NOT_SPLIT) {
                r.status = 0;
                continue;
            }
            walked[static_cast<std::size_t>(i - 1)] = 1;
            done.fetch_add(1);
        }
    }

    boundloop::MemberIndex index;
    chunks.assign(static_cast<std::size_t>(threads), {});
#pragma omp parallel num_threads(threads) if (n >= 1)
    {
        std::vector<ChunkLists>& own = chunks[static_cast<std::size_t>(omp_get_thread_num())];
#pragma omp for schedule(dynamic, 1)
        for (std::int32_t i = 1; i <= n; ++i) {
            if (failed.load(std::memory_order_relaxed) != 0 || interrupt.load(std::memory_order_relaxed) != 0)
                continue;
            if (walked[static_cast<std::size_t>(i - 1)] != 0) continue;
            RowLists& r = rows[static_cast<std::size_t>(i - 1)];
            if (traceRows) {
                char line[64];
                std::snprintf(line, sizeof line, "(row,thread): %d %d", base + i, omp_get_thread_num());
                try {
                    rowTrace[static_cast<std::size_t>(i - 1)] = line;
                } catch (...) {
                    // A lost trace line is no reason to stop.
                }
            }
            std::int32_t count = done.fetch_add(1) + 1;
            if (omp_get_thread_num() == 0) {
                // Only the calling thread talks to the host.
                KSBUPDT(&count);
                if (interrupt.load() == 0) {
                    const std::int32_t polled = POLLROWPROGRESS(state);
                    if (polled > 0) {
                        std::int32_t none = 0;
                        interrupt.compare_exchange_strong(none, polled);
                    }
                }
            }
            const std::int32_t row = intAt(pool, state, state->ROWORDER, base + i);
            try {
                rowscal::RowResult result;
                r.status = rowscal::loadFrameQuiet(pool, state, row, false, &r.code, &r.nwords, &r.nums,
                                                   &r.nnums, result, &index);
                r.keep(std::move(result));
                if (r.status == 0) {
                    if (own.empty() || own.back().words.size() >= CHUNK_WORDS) {
                        own.emplace_back();
                        own.back().words.reserve(CHUNK_WORDS + static_cast<std::size_t>(r.nwords));
                    }
                    ChunkLists& lists = own.back();
                    r.thread = omp_get_thread_num();
                    r.chunk = static_cast<std::int32_t>(own.size()) - 1;
                    r.wordAt = static_cast<std::int32_t>(lists.words.size());
                    r.numAt = static_cast<std::int32_t>(lists.nums.size());
                    const std::int32_t* w = heapElems<std::int32_t>(r.code);
                    const double* c = heapElems<double>(r.nums);
                    if (r.nwords > 0) lists.words.insert(lists.words.end(), w, w + r.nwords);
                    if (r.nnums > 0) lists.nums.insert(lists.nums.end(), c, c + r.nnums);
                    FREEALLOC(&r.code);
                    FREEALLOC(&r.nums);
                }
            } catch (...) {
                r.status = rowscal::NO_MEMORY;
            }
            if (r.status != 0) {
                std::int32_t none = 0;
                failed.compare_exchange_strong(none, 1);
            }
        }
    }

    // Traces in row order, each row's own lines after its "(row,thread): " line.
    for (std::int32_t i = 1; i <= n; ++i) {
        const RowLists& r = rows[static_cast<std::size_t>(i - 1)];
        if (traceRows && !rowTrace[static_cast<std::size_t>(i - 1)].empty()) {
            traceLine(state, rowTrace[static_cast<std::size_t>(i - 1)]);
            PRINTB();
        }
        if (r.kept) rowscal::writeTrace(state, r.kept->trace);
    }
    std::int32_t count = done.load();
    KSBUPDT(&count);
    // The first failure in row order decides, whatever the schedule was.
    for (const RowLists& r : rows) {
        if (r.status != 0) {
            if (r.status != rowscal::NEEDS_SET)
                rowscal::publishResult(state, r.kept ? *r.kept : rowscal::RowResult{});
            return r.status;
        }
    }
    if (const std::int32_t i = interrupt.load(); i > 0) return -1 - i;
    return 0;
}

// A part of one row's lists to copy: its first word and constant (the row's own
// position for the first part) and the next part's.
struct CopyPart {
    std::int32_t row, words, wordsEnd, nums, numsEnd;
};

// Rows walked in ranges are copied range by range, so that one long row does not keep a
// single thread copying long after the others are done.
std::vector<CopyPart> copyParts(const std::vector<RowLists>& rows) {
    std::vector<CopyPart> parts;
    parts.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowLists& r = rows[i];
        const auto row = static_cast<std::int32_t>(i + 1);
        std::int32_t w = 0, c = 0;
        if (r.kept) {
            const std::vector<std::int32_t>& pw = r.kept->pieceWords;
            const std::vector<std::int32_t>& pn = r.kept->pieceNums;
            for (std::size_t j = 0; j < pw.size() && j < pn.size(); ++j) {
                parts.push_back({row, w, pw[j], c, pn[j]});
                w = pw[j];
                c = pn[j];
            }
        }
        parts.push_back({row, w, r.nwords, c, r.nnums});
    }
    return parts;
}

std::int32_t assemble(std::int32_t* pool, KSMTYPE* state, std::vector<RowLists>& rows,
                      std::vector<std::vector<ChunkLists>>& chunks, std::int32_t started) {
    using namespace scalarise;
    const std::int32_t n = static_cast<std::int32_t>(rows.size());
    const std::int32_t base = state->GENBASE;
    std::int32_t st = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const RowLists& r = rows[static_cast<std::size_t>(i - 1)];
        const std::int32_t row = intAt(pool, state, state->ROWORDER, base + i);
        if (state->GENSTATE >= 0 && state->ROWRNDFLAGS >= 1 && row >= 1 &&
            row <= state->BLKSIZE[state->ROWRNDFLAGS])
            blockPtr<std::int32_t>(pool, state, state->ROWRNDFLAGS)[row - 1] = r.rndflag;
        if (r.property > 0) {
            std::int32_t rr = row, code = r.property;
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
        w += rows[static_cast<std::size_t>(i - 1)].nwords;
        c += rows[static_cast<std::size_t>(i - 1)].nnums;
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
    const std::int32_t threads = std::max(1, GETNUMTHREADS(state));
    const std::int32_t dummy = state->SCDUMMYROW;
    std::vector<std::int32_t> rowOf(static_cast<std::size_t>(n) + 1), typeOf(static_cast<std::size_t>(n) + 1);
    for (std::int32_t i = 1; i <= n; ++i) {
        rowOf[static_cast<std::size_t>(i)] = intAt(pool, state, state->ROWORDER, base + i);
        typeOf[static_cast<std::size_t>(i)] = intAt(pool, state, state->ROWTYPECODES, rowOf[static_cast<std::size_t>(i)]);
    }
    const std::int32_t obj = state->OBJROW;
    std::int32_t objBeg = state->SCOBJBEG, objLen = state->SCOBJLEN, objSense = state->SCOBJSENSE;

    const std::vector<CopyPart> parts = copyParts(rows);
    const auto nparts = static_cast<std::int32_t>(parts.size());
    // A chunk is given back once the last part it holds is copied.
    std::vector<ChunkLists*> chunkAt;
    std::vector<std::int32_t> firstChunk;
    for (auto& own : chunks) {
        firstChunk.push_back(static_cast<std::int32_t>(chunkAt.size()));
        for (ChunkLists& c : own) chunkAt.push_back(&c);
    }
    const auto chunkOf = [&](const RowLists& r) {
        return r.chunk < 0 ? -1 : firstChunk[static_cast<std::size_t>(r.thread)] + r.chunk;
    };
    std::vector<std::atomic<std::int32_t>> partsLeft(chunkAt.size());
    for (const CopyPart& part : parts)
        if (const std::int32_t c = chunkOf(rows[static_cast<std::size_t>(part.row - 1)]); c >= 0)
            partsLeft[static_cast<std::size_t>(c)].fetch_add(1);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (nparts > 1)
    for (std::int32_t p = 0; p < nparts; ++p) {
        const CopyPart& part = parts[static_cast<std::size_t>(p)];
        const std::int32_t i = part.row;
        const RowLists& r = rows[static_cast<std::size_t>(i - 1)];
        const std::size_t iu = static_cast<std::size_t>(i);
        const std::int32_t c = chunkOf(r);
        ChunkLists* chunk = c >= 0 ? chunkAt[static_cast<std::size_t>(c)] : nullptr;
        const std::int32_t* from = chunk == nullptr ? heapElems<std::int32_t>(r.code) : chunk->words.data() + r.wordAt;
        const double* fromNums = chunk == nullptr ? heapElems<double>(r.nums) : chunk->nums.data() + r.numAt;
        scode::copyShiftingConstants(from, part.words, part.wordsEnd, numStart[iu] - 1,
                                     words + (wordStart[iu] - 1 + part.words));
        if (part.numsEnd > part.nums)
            std::copy(fromNums + part.nums, fromNums + part.numsEnd, numbers + (numStart[iu] - 1 + part.nums));
        if (chunk != nullptr && partsLeft[static_cast<std::size_t>(c)].fetch_sub(1) == 1) chunk->release();
        if (part.words != 0 || part.nums != 0) continue;
        if (rowOf[iu] == obj) {
            objBeg = wordStart[iu] - 1;
            objLen = r.nwords;
            objSense = typeOf[iu] == -2 ? 1 : -1;
        } else {
            const std::int32_t k = i + dummy - (q < i ? 1 : 0);
            rowBeg[k - 1] = wordStart[iu] - 1;
            rowLen[k - 1] = r.nwords;
            rowType[k - 1] = scalarise::rowTypeChar(typeOf[iu]);
        }
    }
    for (RowLists& r : rows) {
        FREEALLOC(&r.code);
        FREEALLOC(&r.nums);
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
    std::vector<RowLists> rows(static_cast<std::size_t>(n));
    std::vector<std::vector<ChunkLists>> chunks;
    std::int32_t started = 0;
    CLOCKHS(&started);
    const std::int32_t st = scalariseRows(pool, state, rows, chunks);
    if (st == rowscal::NEEDS_SET) {
        fallBack = true;
        return 0;
    }
    if (st < -1) return scalarise::interruptStatus(-1 - st);
    if (st != 0) return st;
    return assemble(pool, state, rows, chunks, started);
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
