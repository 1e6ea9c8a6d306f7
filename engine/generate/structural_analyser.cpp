#include "engine/generate/structural_analyser.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/calc/error_state.h"
#include "engine/calc/stochastic_declarations.h"
#include "engine/calc/executor.h"
#include "engine/calc/deferred_warnings.h"
#include "engine/compiler/instruction_code.h"
#include "engine/compiler/interrupt_polling.h"
#include "engine/core/accessors.h"
#include "engine/core/block_triangular.h"
#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/eval/evaluator_support.h"
#include "engine/eval/row_solving.h"
#include "engine/generate/analyser_support.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/thread_count.h"
#include "numerics/page_prefault.h"
#include "engine/messages/message_format.h"

namespace {

constexpr std::int32_t ST_NOMEMORY = 1;
constexpr std::int32_t ST_ILLDEFINED = 2;
constexpr std::int32_t ST_ILLDEFINED_NOOBJ = 10;
constexpr std::int32_t ST_USERINT = 12;
constexpr std::int32_t ST_MARKS = 14;
constexpr std::int32_t ST_WORKARRAY = 21;
constexpr std::int32_t ST_TIMELIMIT = 34;
constexpr std::int32_t ST_ITERLIMIT = 35;
constexpr std::int32_t ST_SOLVEFAILED = 39;
constexpr std::int32_t ST_DEFERREDAGAIN = 40;
constexpr std::int32_t ST_NONUNIQUE = 41;
constexpr std::int32_t ST_ROWVARS = 127;
constexpr std::int32_t ST_NOBLOCKROW = 123;
constexpr std::int32_t ST_NOSTAGEROW = 85;
constexpr std::int32_t ST_STAGETWICE = 87;
constexpr std::int32_t ST_NOCHANCEROW = 116;
constexpr std::int32_t EXEC_NOROW = 25;
constexpr std::int32_t EXEC_OBJECTIVES = 15;
constexpr std::int32_t NOT_ASSIGNED = 2147483640;
constexpr std::int32_t MODEL_MODE = 0;

// The ten work arrays the executor fills per expression.
enum Work : std::size_t {
    STARTS = 0, NAMES = 1, TYPES = 2, FRAMES = 3, FRAMEENDS = 4, VARCOUNTS = 5, VARS = 6, BLOCKROWS = 7,
    STAGEROWS = 8, CHANCEROWS = 9
};

template <class T>
T* elems(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    return h > 0 ? blockPtr<T>(pool, state, h) : nullptr;
}

std::int32_t heapWord(std::int64_t address, std::int32_t i) {
    std::int32_t v = 0;
    PEEKI4P(&address, &i, &v);
    return v;
}

bool sizeBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t n,
               std::int32_t& h) {
    std::int32_t t = type, count = n < 1 ? 1 : n, status = 0;
    SETBLK(&t, &count, pool, state, &h, &status);
    // A block cut to the free memory holds less than asked: as short as no block.
    return status == BLK_DONE;
}

void writeLine(KSMTYPE* state, const std::string& text) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
}

std::string padded(std::int32_t v, std::size_t width) {
    std::string s = std::to_string(v);
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Per expression the error record its run left, held only when it is not blank: most
// runs leave none, and a record is over 1.6 KB.
using RecordList = std::vector<std::unique_ptr<ERRSTATERECORD>>;

// What one expression's symbolic execution left behind.
struct ExprResult {
    std::array<std::int64_t, 10> work{};
    std::int32_t numdef = 0;
    std::int32_t objective = 0;  // local row of the objective, 0 none
    std::int32_t unfinished = 0;
    std::int32_t deferred = 0;
    std::int32_t line = 0;
    std::int32_t error = 0;
    std::vector<std::string> trace;  // written in expression order after the region
    std::vector<std::string> warnings;  // @WARN texts, shown by the caller after the region

    void release() {
        for (std::int64_t& w : work)
            if (w != 0) FREEALLOC(&w);
        numdef = 0;
    }
};

// A heap int32 array of n entries that frees itself.
struct HeapInts {
    std::int64_t address = 0;
    // Zeroed: a thread's arrays span every variable but mark only its rows' ones.
    bool allocate(std::int32_t n, std::int32_t type = BT_INT) {
        return allocateZeroedArray(type, n < 1 ? 1 : n, &address);
    }
    HeapInts() = default;
    HeapInts(HeapInts&& o) noexcept : address(o.address) { o.address = 0; }
    HeapInts(const HeapInts&) = delete;
    HeapInts& operator=(const HeapInts&) = delete;
    ~HeapInts() { release(); }
    void release() {
        if (address != 0) FREEALLOC(&address);
    }
};

// Each worker's heap grows by the bare size of what it allocates: a page at a time, each
// step a call that takes the process memory-map lock, for which the threads then queue
// while the statements' lists pile up. Blocks taken and given back at once make that room
// in one step; their pages stay untouched, so that they cost no memory, and the heap keeps
// them open when it trims.
constexpr std::size_t HEAP_ROOM_BLOCK = std::size_t{768} << 10;  // under the mapping threshold
constexpr std::size_t HEAP_ROOM_BLOCKS = 6;

void openHeapRoom() {
    std::array<void*, HEAP_ROOM_BLOCKS> blocks{};
    for (void*& b : blocks) {
        void* volatile p = std::malloc(HEAP_ROOM_BLOCK);
        b = p;
    }
    for (void* b : blocks) std::free(b);
}

// body(k) for k in 0..n-1, on `threads` threads when more than one, else right here:
// called inside a region, an inactive nested one would still cost a team each time.
template <class Body>
void eachOf(std::int32_t n, std::int32_t threads, const Body& body) {
    if (threads <= 1) {
        for (std::int32_t k = 0; k < n; ++k) body(k);
        return;
    }
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (std::int32_t k = 0; k < n; ++k) body(k);
}

// Zeroed ints on fresh memory, cleared by all threads: one thread alone would take a page
// fault every 4 KB of a large array on the serial path.
class ZeroedInts {
public:
    ZeroedInts(std::size_t n, std::int32_t threads)
        : n_(n), data_(std::make_unique_for_overwrite<std::int32_t[]>(std::max<std::size_t>(n, 1))) {
        constexpr std::size_t kPiece = std::size_t{1} << 15;
        const auto pieces = static_cast<std::int64_t>((n + kPiece - 1) / kPiece);
        std::int32_t* d = data_.get();
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1 && pieces > 2)
        for (std::int64_t k = 0; k < pieces; ++k) {
            const std::size_t from = static_cast<std::size_t>(k) * kPiece;
            std::fill(d + from, d + std::min(n, from + kPiece), 0);
        }
    }
    std::span<std::int32_t> all() { return {data_.get(), n_}; }

private:
    std::size_t n_;
    std::unique_ptr<std::int32_t[]> data_;
};

class Analyser {
public:
    Analyser(std::int32_t* pool, KSMTYPE* state) : pool_(pool), s_(state) {}
    // The executor's arrays still held on a failed run.
    ~Analyser() { freeLists(); }
    Analyser(const Analyser&) = delete;
    Analyser& operator=(const Analyser&) = delete;

    std::int32_t run(std::int32_t nsub, const std::int32_t* sublist);

private:
    std::int32_t* pool_;
    KSMTYPE* s_;
    std::int32_t nexp_ = 0;
    std::int32_t threads_ = 1;
    std::vector<ExprResult> results_;
    std::vector<std::int32_t> deferredMark_;
    std::vector<std::int32_t> starts_, ends_;  // the expression starts while the region runs
    std::vector<HeapInts> markArrays_, markLists_;
    std::int32_t pass_ = 0;
    bool extraPass_ = false;
    std::int32_t status_ = 0;
    std::int32_t equalities_ = 0, singletons_ = 0, inequalities_ = 0;
    std::int32_t objExpr_ = 0;
    // Of this pass, per expression: run at all, and the status it failed with (0 none).
    // Expressions run side by side, and what a pass reports is what the first failing
    // one in expression order left, as on one thread.
    std::vector<std::int8_t> ran_;
    std::vector<std::int32_t> failure_;
    std::int32_t unfinishedExpr_ = 0, unfinishedLine_ = 0, unfinishedObject_ = 0;
    bool linearFlag_ = false;

    std::int32_t* exprStart() { return elems<std::int32_t>(pool_, s_, s_->EXPRTABLE); }
    std::int32_t word(std::int32_t h, std::int32_t i) { return elems<std::int32_t>(pool_, s_, h)[i - 1]; }
    std::int32_t& at(std::int32_t h, std::int32_t i) { return elems<std::int32_t>(pool_, s_, h)[i - 1]; }

    void setDoneMarks(std::int32_t nsub, const std::int32_t* sublist);
    bool symbolicExecution();
    std::int32_t settleInOrder(std::int32_t first, RecordList& records);
    std::int32_t runExpression(std::int32_t i, ExprResult& r, ERRSTATERECORD& record,
                               calc::MemberWindow* window);
    // Expressions whose first loop is long are walked in member windows on all threads
    // before the expressions are spread over them; merged_[i] marks one whose joined
    // result is in results_[i].
    void walkLongLoops();
    std::int32_t longLoopMembers(std::int32_t i, std::int32_t& setupIp, std::int32_t& partMembers);
    bool joinParts(std::int32_t i, std::span<struct LoopPart> parts, std::int32_t threads);
    bool joinOneRow(std::span<struct LoopPart> parts, struct ExprResult& joined, std::int32_t& nvars,
                    std::int32_t threads);
    std::vector<std::int8_t> merged_;
    std::int32_t allThreads_ = 1;
    // The parts' members of sets by bound positions, built once per walk for all parts.
    boundloop::MemberIndex partMembers_;
    void executeOne(std::int32_t i, bool serialRerun, std::atomic<std::int32_t>& error,
                    std::atomic<std::int32_t>& interrupt, std::atomic<std::int32_t>& skipped,
                    std::atomic<std::int32_t>& processed, RecordList& records);
    // Per thread the record a run writes into, and a blank one to tell whether it wrote.
    std::vector<ERRSTATERECORD> scratch_;
    ERRSTATERECORD blank_{};
    std::int32_t gather(std::int32_t rows0);
    // Row annotations of this pass by kind (@BLOCKROW, stage, chance): per expression its
    // records (named row, value, the row's index values, source line).
    static constexpr std::array<std::int32_t, 3> kRecordSlots = {BLOCKROWS, STAGEROWS, CHANCEROWS};
    std::array<std::vector<std::vector<std::int32_t>>, 3> rowRecords_;
    std::int32_t assignBlocks();
    std::int32_t assignStagesAndChances();
    // The generated row of the record at rec[k], 0 when there is none; k moves past it.
    std::int32_t recordRow(const std::vector<std::int32_t>& rec, std::size_t& k, std::int32_t& value);
    void takeBlockRecords(const ExprResult& e) {
        for (std::size_t kind = 0; kind < kRecordSlots.size(); ++kind) {
            const std::int64_t w = e.work[static_cast<std::size_t>(kRecordSlots[kind])];
            if (w == 0) continue;
            std::vector<std::int32_t> rec;
            // The records end with a 0 in place of a next row.
            for (std::int32_t k = 1;; ++k) {
                const std::int32_t named = heapWord(w, k);
                if (named == 0) break;
                const std::int32_t d = s_->ROWNIDX > 0 ? word(s_->ROWNIDX, named) : 0;
                for (std::int32_t j = 0; j < 3 + d; ++j) rec.push_back(heapWord(w, k + j));
                k += 2 + d;
            }
            if (!rec.empty()) rowRecords_[kind].push_back(std::move(rec));
        }
    }
    void classify(std::int32_t rows0);
    std::int32_t reduce();
    std::int32_t finalOrder();
    std::int32_t interruptStatus();
    void freeLists() {
        for (ExprResult& r : results_) r.release();
    }
};

std::int32_t Analyser::interruptStatus() {
    switch (POLLINTERRUPT(s_)) {
    case 1:
    case 4: return ST_USERINT;
    case 2: return ST_TIMELIMIT;
    case 3: return ST_ITERLIMIT;
    default: return 0;
    }
}

void Analyser::setDoneMarks(std::int32_t nsub, const std::int32_t* sublist) {
    std::vector<std::int8_t> inModel(static_cast<std::size_t>(nexp_ + 1), nsub > 0 ? 0 : 1);
    const std::int32_t nsubmodels = s_->SYMTABS[SYMKIND_SUBMODEL].COUNT;
    const std::int32_t* ranges = elems<std::int32_t>(pool_, s_, s_->SUBMRANGES);
    auto mark = [&](std::int32_t k, std::int8_t value) {
        if (ranges == nullptr || k < 1 || k > nsubmodels) return;
        const std::int32_t lo = std::max(1, ranges[2 * k - 2]), hi = std::min(nexp_, ranges[2 * k - 1]);
        for (std::int32_t i = lo; i <= hi; ++i) inModel[static_cast<std::size_t>(i)] = value;
    };
    if (nsub > 0) {
        for (std::int32_t j = 1; j <= nsub; ++j) mark(sublist[j - 1], 1);
    } else {
        for (std::int32_t k = 1; k <= nsubmodels; ++k) mark(k, 0);
    }
    std::int32_t* start = exprStart();
    for (std::int32_t i = 1; i <= nexp_; ++i) {
        const std::int32_t m = std::abs(start[i - 1]);
        start[i - 1] = inModel[static_cast<std::size_t>(i)] ? -m : m;
    }
}

void Analyser::executeOne(std::int32_t i, bool serialRerun, std::atomic<std::int32_t>& error,
                          std::atomic<std::int32_t>& interrupt, std::atomic<std::int32_t>& skipped,
                          std::atomic<std::int32_t>& processed,
                          RecordList& records) {
    ExprResult& r = results_[static_cast<std::size_t>(i)];
    const bool safe = word(s_->EXPRSAFE, i) == 1;
    const std::int32_t n = omp_get_num_threads();
    if (serialRerun && safe) return;
    if (!serialRerun && n > 1 && !safe) {
        skipped.fetch_add(1);
        return;
    }
    const std::int32_t tid = omp_get_thread_num();
    // Expressions after a failing one do not run, as on one thread; earlier ones still do.
    if (i < error.load() && interrupt.load() == 0) {
        // Each iteration touches only its own entry of the copy of the expression starts.
        std::int32_t* start = starts_.data();
        if (start[i - 1] < 0) {
            ran_[static_cast<std::size_t>(i)] = 1;
            const auto fail = [&](std::int32_t st) {
                std::int32_t& f = failure_[static_cast<std::size_t>(i)];
                if (f == 0) f = st;
                std::int32_t first = error.load();
                while (i < first && !error.compare_exchange_weak(first, i)) {
                }
            };
            if (s_->TRACELEVEL > 0) r.trace.push_back("PERFORM SYM EXEC FOR EXP: " + std::to_string(i));
            // Blank on entry: cleared only after a run that wrote into it.
            ERRSTATERECORD& record = scratch_[static_cast<std::size_t>(tid)];
            auto& w = r.work;
            // An expression walked in parts already has its joined result.
            std::int32_t errnum = merged_[static_cast<std::size_t>(i)] != 0 ? 0 : runExpression(i, r, record, nullptr);
            if (std::memcmp(&record, &blank_, sizeof record) != 0) {
                records[static_cast<std::size_t>(i)] = std::make_unique<ERRSTATERECORD>(record);
                CLEARERRSTATE(&record);
            }
            const std::int32_t numdef = r.numdef;
            r.error = errnum;
            if (s_->TRACELEVEL > 0) {
                r.trace.push_back("BACK FROM XECUTES_P, NEXP, NERR2, NUMDEF= " + std::to_string(i) + " " +
                                  std::to_string(errnum) + " " + std::to_string(numdef));
                for (std::int32_t j = 1; j <= numdef; ++j) {
                    r.trace.push_back("FRAME FOR NEWLY DEFINED ROW: " + std::to_string(j));
                    const std::int32_t lo = j == 1 ? 1 : heapWord(w[FRAMEENDS], j - 1) + 1;
                    const std::int32_t hi = heapWord(w[FRAMEENDS], j);
                    for (std::int32_t k = lo; k <= hi; ++k)
                        r.trace.push_back("  " + std::to_string(heapWord(w[FRAMES], k)));
                }
            }
            if (r.deferred != 0) {
                deferredMark_[static_cast<std::size_t>(i)] = 1;
                if (extraPass_) fail(ST_DEFERREDAGAIN);
            }
            // Which expression holds the objective is settled after the region, in order.
            if (errnum == EXEC_NOROW) errnum = 0;
            if (errnum > 0) fail(errnum <= 36 ? errnum + 2 : errnum + 5);
            if (r.unfinished != 0) {
                if (s_->TRACELEVEL > 0) r.trace.push_back("EXPRESSION NOT FINISHED, REQUIRES ANOTHER PASS...");
            } else if (errnum == 0) {
                if (s_->TRACELEVEL > 0) r.trace.push_back("MARKING EXPRESSION AS DONE...");
                start[i - 1] = std::abs(start[i - 1]);
            }
        } else if (s_->TRACELEVEL > 0) {
            r.trace.push_back("THIS EXPRESSION IS ALREADY DONE. SKIPPING...");
        }
    }
    const std::int32_t done = processed.fetch_add(1) + 1;
    if (tid == 0) {
        if (interrupt.load() == 0) {
            const std::int32_t st = interruptStatus();
            if (st != 0) interrupt.store(st);
        }
        std::int32_t step = done;
        KSBUPDT(&step);
    }
}

// One member window of an expression's first loop and what its run left.
struct LoopPart {
    std::int32_t expr = 0;
    calc::MemberWindow window;
    ExprResult result;
    ERRSTATERECORD record{};
    std::int32_t errnum = 0;
    ~LoopPart() { result.release(); }
};

namespace {
// Fewest members of a loop walked in parts, and of one part: a loop of rows, where each
// member is a row's work, and a loop inside one row, where each is a term's.
constexpr std::int32_t LONG_ROW_LOOP = 256, ROW_PART = 32;
constexpr std::int32_t LONG_TERM_LOOP = 8192, TERM_PART = 2048;
// A shorter loop is walked in parts of one member when its members times the largest set
// a loop inside it walks reach this: few rows, each a long sum.
constexpr std::int64_t LONG_LOOP_WORK = std::int64_t{1} << 16;
}  // namespace

// Members of expression i's first loop when it is long enough to be walked in parts and
// nothing before it jumps; 0 otherwise.
std::int32_t Analyser::longLoopMembers(std::int32_t i, std::int32_t& setupIp,
                                       std::int32_t& partMembers) {
    const std::int32_t h = s_->CODEBLOCK;
    const std::int32_t* table = exprStart();
    if (h < 1 || h > KSM_MAXHANDLES || table == nullptr || word(s_->EXPRSAFE, i) != 1) return 0;
    const auto len = static_cast<std::int32_t>(std::min<std::int64_t>(s_->NUMINS, s_->BLKSIZE[h]));
    const std::span<const std::int32_t> code(blockPtr<std::int32_t>(pool_, s_, h), static_cast<std::size_t>(len));
    const std::int32_t first = std::abs(table[i - 1]), last = std::min(std::abs(table[i]) - 1, len);
    // Every operation of the statement must be one whose work stays with its member.
    for (std::int32_t p = first; p >= 1 && p <= last;) {
        if (!calc::windowSafeOp(code[static_cast<std::size_t>(p - 1)])) return 0;
        const std::int32_t l = instructionLength(code, p, s_->WORDSPERDBL);
        if (l < 1) return 0;
        p += l;
    }
    bool inRow = false;
    std::int32_t p = first;
    for (std::int32_t k = 0; k < 16 && p >= 1 && p <= last; ++k) {
        const std::int32_t op = code[static_cast<std::size_t>(p - 1)];
        if (op == OP_SETUP) {
            if (p + 1 > len) return 0;
            const std::int32_t q = code[static_cast<std::size_t>(p)];
            if (q < 1 || q > s_->NUMSETS || word(s_->SETREADY, q) < 1) return 0;
            const std::int32_t members = std::max(0, word(s_->SETCOUNT, q));
            setupIp = p;
            partMembers = inRow ? TERM_PART : ROW_PART;
            if (members >= (inRow ? LONG_TERM_LOOP : LONG_ROW_LOOP)) return members;
            std::int32_t inner = 0;
            for (std::int32_t r = p + 2; r >= 1 && r < last;) {
                const std::int32_t o = code[static_cast<std::size_t>(r - 1)];
                if (o == OP_SETUP) {
                    const std::int32_t s = code[static_cast<std::size_t>(r)];
                    if (s >= 1 && s <= s_->NUMSETS && word(s_->SETREADY, s) >= 1)
                        inner = std::max(inner, word(s_->SETCOUNT, s));
                }
                const std::int32_t l = instructionLength(code, r, s_->WORDSPERDBL);
                if (l < 1) break;
                r += l;
            }
            partMembers = 1;
            return members >= 2 && std::int64_t{members} * inner >= LONG_LOOP_WORK ? members : 0;
        }
        if (op == OP_GOTO || op == OP_IFGOTO || op == OP_GETNEXT) return 0;
        if (op == OP_BEGROW) inRow = true;
        p += instructionLength(code, p, s_->WORDSPERDBL);
    }
    return 0;
}

void Analyser::walkLongLoops() {
    if (allThreads_ < 2 || s_->TRACELEVEL > 0) return;
    std::vector<LoopPart> parts;
    std::vector<std::int32_t> setupAt(static_cast<std::size_t>(nexp_) + 1, 0);
    {
        std::size_t count = 0;
        std::vector<std::int32_t> members(static_cast<std::size_t>(nexp_) + 1, 0),
            partCount(static_cast<std::size_t>(nexp_) + 1, 0);
        // Each statement's code is read alone: many statements are looked at side by side.
#pragma omp parallel for schedule(static) reduction(+ : count) num_threads(allThreads_) if (nexp_ > 256)
        for (std::int32_t i = 1; i <= nexp_; ++i) {
            if (starts_[static_cast<std::size_t>(i - 1)] >= 0) continue;  // done in an earlier pass
            std::int32_t part = 1;
            const std::int32_t m = longLoopMembers(i, setupAt[static_cast<std::size_t>(i)], part);
            if (m <= 0) continue;
            if (std::min(4 * allThreads_, m / part) < 2) continue;
            members[static_cast<std::size_t>(i)] = m;
            partCount[static_cast<std::size_t>(i)] = std::min(4 * allThreads_, m / part);
            count += static_cast<std::size_t>(partCount[static_cast<std::size_t>(i)]);
        }
        if (count == 0) return;
        partMembers_.clear();
        parts = std::vector<LoopPart>(count);
        std::size_t at = 0;
        for (std::int32_t i = 1; i <= nexp_; ++i) {
            const std::int32_t m = members[static_cast<std::size_t>(i)];
            if (m <= 0) continue;
            const std::int32_t k = partCount[static_cast<std::size_t>(i)];
            for (std::int32_t j = 0; j < k; ++j) {
                LoopPart& part = parts[at++];
                part.expr = i;
                part.window.from = static_cast<std::int32_t>(std::int64_t{m} * j / k) + 1;
                part.window.to = static_cast<std::int32_t>(std::int64_t{m} * (j + 1) / k);
                part.window.members = &partMembers_;
                part.window.last = j == k - 1;
            }
        }
    }
    const auto nparts = static_cast<std::int32_t>(parts.size());
    // Each expression's first part is handed out before any other: what the parts of an
    // expression share (the index of a bound loop's set) is then built by one thread while
    // the others walk other parts, not while they wait for it.
    std::vector<std::int32_t> order;
    order.reserve(parts.size());
    const auto opens = [&parts](std::int32_t k) {
        return k == 0 || parts[static_cast<std::size_t>(k)].expr != parts[static_cast<std::size_t>(k) - 1].expr;
    };
    for (std::int32_t k = 0; k < nparts; ++k)
        if (opens(k)) order.push_back(k);
    for (std::int32_t k = 0; k < nparts; ++k)
        if (!opens(k)) order.push_back(k);
#pragma omp parallel for schedule(dynamic, 1) num_threads(allThreads_)
    for (std::int32_t j = 0; j < nparts; ++j) {
        LoopPart& part = parts[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])];
        CLEARERRSTATE(&part.record);
        part.errnum = runExpression(part.expr, part.result, part.record, &part.window);
    }
    // Each expression's parts are joined on a thread of their own.
    std::vector<std::size_t> groupStart;
    for (std::size_t a = 0; a < parts.size(); ++a)
        if (a == 0 || parts[a].expr != parts[a - 1].expr) groupStart.push_back(a);
    groupStart.push_back(parts.size());
    const auto ngroups = static_cast<std::int32_t>(groupStart.size()) - 1;
    // A group of many entries (one long row, say) is joined on all threads after the
    // others, which are joined side by side, each on one thread.
    constexpr std::int64_t kBigJoin = std::int64_t{1} << 16;
    std::vector<std::int8_t> big(static_cast<std::size_t>(ngroups), 0);
    for (std::int32_t g = 0; g < ngroups && allThreads_ > 1; ++g) {
        std::int64_t entries = 0;
        for (std::size_t a = groupStart[static_cast<std::size_t>(g)]; a < groupStart[static_cast<std::size_t>(g) + 1]; ++a) {
            const ExprResult& r = parts[a].result;
            if (r.numdef > 0) entries += std::int64_t{heapWord(r.work[VARCOUNTS], r.numdef)} + heapWord(r.work[FRAMEENDS], r.numdef);
        }
        big[static_cast<std::size_t>(g)] = entries >= kBigJoin ? 1 : 0;
    }
    const auto join = [&](std::int32_t g, std::int32_t threads) {
        const std::size_t a = groupStart[static_cast<std::size_t>(g)];
        const std::size_t b = groupStart[static_cast<std::size_t>(g) + 1];
        const std::int32_t i = parts[a].expr;
        const std::span<LoopPart> group(parts.data() + a, b - a);
        bool clean = true;
        for (const LoopPart& part : group) {
            const ExprResult& r = part.result;
            clean = clean && !part.window.broken && part.window.opened &&
                    part.window.setupIp == setupAt[static_cast<std::size_t>(i)] &&
                    part.window.rowOpen == group.front().window.rowOpen && part.errnum == 0 &&
                    r.unfinished == 0 && r.deferred == 0 && r.warnings.empty() &&
                    r.work[BLOCKROWS] == 0 && r.work[STAGEROWS] == 0 && r.work[CHANCEROWS] == 0;
        }
        try {
            if (clean && joinParts(i, group, threads)) merged_[static_cast<std::size_t>(i)] = 1;
        } catch (...) {
            // Short of memory: the expression is analysed whole, as it would be unsplit.
            results_[static_cast<std::size_t>(i)].release();
        }
        // Done with here, on the threads: the parts' many lists would otherwise be freed
        // one by one as the walk ends.
        eachOf(static_cast<std::int32_t>(group.size()), threads,
               [&group](std::int32_t k) { group[static_cast<std::size_t>(k)].result.release(); });
    };
#pragma omp parallel for schedule(dynamic, 1) num_threads(teamFor(allThreads_, ngroups))
    for (std::int32_t g = 0; g < ngroups; ++g)
        if (big[static_cast<std::size_t>(g)] == 0) join(g, 1);
    for (std::int32_t g = 0; g < ngroups; ++g)
        if (big[static_cast<std::size_t>(g)] != 0) join(g, allThreads_);
}

// The parts' results as the one run over the whole loop leaves them: for a loop of rows
// the rows one after the other, for a loop inside one row that row with each variable
// once, in the order of first use. False when the parts do not fit together so.
bool Analyser::joinParts(std::int32_t i, std::span<LoopPart> parts, std::int32_t threads) {
    const auto used = [](const ExprResult& r, std::size_t k, std::int32_t n) {
        return std::span<const std::int32_t>(r.work[k] != 0 ? heapElems<std::int32_t>(r.work[k]) : nullptr,
                                             static_cast<std::size_t>(std::max(n, 0)));
    };
    const auto frames = [&](const ExprResult& r) { return r.numdef > 0 ? heapWord(r.work[FRAMEENDS], r.numdef) : 0; };
    const auto vars = [&](const ExprResult& r) { return r.numdef > 0 ? heapWord(r.work[VARCOUNTS], r.numdef) : 0; };
    const bool oneRow = parts.front().window.rowOpen;
    // The joined lists go straight into arrays of the size they take (the variables of one
    // row: of the most they can take): no list is built twice or grown on the way.
    ExprResult joined;
    std::array<std::int32_t, VARS + 1> length{};
    const auto allocate = [&](std::array<std::int64_t, VARS + 1> sizes) {
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            if (sizes[k] == 0) continue;
            if (sizes[k] >= INT32_MAX - 64) return false;
            std::int32_t type = BT_INT, count = static_cast<std::int32_t>(sizes[k]) + 1, st = 0;
            ALLOCARRAY(&type, &count, &joined.work[k], &st);
            if (st != 0) return false;
        }
        return true;
    };
    const auto put = [&](std::size_t k, std::int32_t v) { heapElems<std::int32_t>(joined.work[k])[length[k]++] = v; };
    const auto putAll = [&](std::size_t k, std::span<const std::int32_t> list) {
        if (list.empty()) return;
        std::copy(list.begin(), list.end(), heapElems<std::int32_t>(joined.work[k]) + length[k]);
        length[k] += static_cast<std::int32_t>(list.size());
    };
    const auto fail = [&] {
        joined.release();
        return false;
    };
    if (oneRow) {
        const ExprResult& a = parts.front().result;
        if (a.numdef != 1) return false;
        const auto frameA = used(a, FRAMES, frames(a));
        for (const LoopPart& part : parts) {
            const ExprResult& r = part.result;
            if (r.numdef != 1 || r.objective != a.objective || frames(r) != frames(a)) return false;
            for (std::size_t k : {std::size_t{STARTS}, std::size_t{NAMES}, std::size_t{TYPES}})
                if (heapWord(r.work[k], 1) != heapWord(a.work[k], 1)) return false;
            const auto frame = used(r, FRAMES, frames(r));
            if (!std::equal(frame.begin(), frame.end(), frameA.begin())) return false;
        }
        // The row's variables in the order of first use of one pass: those marked before
        // the loop (the same in every part), the loop's in member order, then those the
        // code after the loop marks (the last part shows every one the others did not).
        const std::int32_t before = parts.front().window.marksAtOpen;
        std::int64_t most = 0;
        for (const LoopPart& part : parts) {
            const calc::MemberWindow& w = part.window;
            if (w.marksAtOpen != before || w.marksAtClose < w.marksAtOpen ||
                w.marksAtClose > vars(part.result))
                return false;
            most += vars(part.result);
        }
        const auto all = [&](const LoopPart& part) { return used(part.result, VARS, vars(part.result)); };
        // The prefix must be the same in every part.
        const auto prefix = all(parts.front()).first(static_cast<std::size_t>(before));
        for (const LoopPart& part : parts)
            if (!std::equal(prefix.begin(), prefix.end(), all(part).begin())) return false;
        if (!allocate({1, 1, 1, frames(a), 1, 1, most})) return fail();
        for (std::size_t k : {std::size_t{STARTS}, std::size_t{NAMES}, std::size_t{TYPES}}) put(k, heapWord(a.work[k], 1));
        putAll(FRAMES, frameA);
        put(FRAMEENDS, frames(a));
        if (threads > 1) {
            if (!joinOneRow(parts, joined, length[VARS], threads)) return fail();
        } else {
            std::vector<std::int8_t> seen(static_cast<std::size_t>(s_->NUMVARSTOTAL) + 2, 0);
            std::int32_t* out = joined.work[VARS] != 0 ? heapElems<std::int32_t>(joined.work[VARS]) : nullptr;
            const auto take = [&](std::span<const std::int32_t> list) {
                for (const std::int32_t v : list) {
                    if (v < 1 || v > s_->NUMVARSTOTAL + 1) return false;
                    if (seen[static_cast<std::size_t>(v)] != 0) continue;
                    seen[static_cast<std::size_t>(v)] = 1;
                    out[length[VARS]++] = v;
                }
                return true;
            };
            if (!take(prefix)) return fail();
            for (const LoopPart& part : parts) {
                const auto list = all(part);
                const auto loop = list.subspan(static_cast<std::size_t>(before),
                                               static_cast<std::size_t>(part.window.marksAtClose - before));
                if (!take(loop)) return fail();
            }
            const auto last = all(parts.back());
            if (!take(last.subspan(static_cast<std::size_t>(parts.back().window.marksAtClose)))) return fail();
        }
        put(VARCOUNTS, length[VARS]);
        if (length[VARS] == 0) {
            FREEALLOC(&joined.work[VARS]);
        } else if (length[VARS] < most) {
            // Shrunk to what the row took: cannot fail to give back what is held.
            std::int32_t type = BT_INT, count = length[VARS] + 1, st = 0;
            ALLOCARRAY(&type, &count, &joined.work[VARS], &st);
        }
        joined.objective = a.objective;
    } else {
        std::array<std::int64_t, VARS + 1> sizes{};
        for (const LoopPart& part : parts) {
            const ExprResult& r = part.result;
            if (r.objective != 0) return false;
            for (std::size_t k : {std::size_t{STARTS}, std::size_t{NAMES}, std::size_t{TYPES},
                                  std::size_t{FRAMEENDS}, std::size_t{VARCOUNTS}})
                sizes[k] += r.numdef;
            sizes[FRAMES] += frames(r);
            sizes[VARS] += vars(r);
        }
        if (!allocate(sizes)) return fail();
        // Where each part's lists go: the parts are then copied side by side.
        struct Base {
            std::int32_t row = 0, frame = 0, var = 0;
        };
        std::vector<Base> base(parts.size());
        Base at;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            base[p] = at;
            at.row += parts[p].result.numdef;
            at.frame += frames(parts[p].result);
            at.var += vars(parts[p].result);
        }
        eachOf(static_cast<std::int32_t>(parts.size()), threads, [&](std::int32_t p) {
            const ExprResult& r = parts[static_cast<std::size_t>(p)].result;
            const Base& b = base[static_cast<std::size_t>(p)];
            const auto copyTo = [&](std::size_t k, std::span<const std::int32_t> list, std::int32_t offset,
                                    std::int32_t add) {
                std::int32_t* out = heapElems<std::int32_t>(joined.work[k]) + offset;
                for (const std::int32_t e : list) *out++ = e + add;
            };
            for (std::size_t k : {std::size_t{STARTS}, std::size_t{NAMES}, std::size_t{TYPES}})
                if (r.numdef > 0) copyTo(k, used(r, k, r.numdef), b.row, 0);
            if (r.numdef > 0) {
                copyTo(FRAMEENDS, used(r, FRAMEENDS, r.numdef), b.row, b.frame);
                copyTo(VARCOUNTS, used(r, VARCOUNTS, r.numdef), b.row, b.var);
            }
            if (frames(r) > 0) copyTo(FRAMES, used(r, FRAMES, frames(r)), b.frame, 0);
            if (vars(r) > 0) copyTo(VARS, used(r, VARS, vars(r)), b.var, 0);
        });
        for (std::size_t k : {std::size_t{STARTS}, std::size_t{NAMES}, std::size_t{TYPES}, std::size_t{FRAMEENDS},
                              std::size_t{VARCOUNTS}})
            length[k] = at.row;
        length[FRAMES] = at.frame;
        length[VARS] = at.var;
        joined.objective = 0;
    }
    ExprResult& out = results_[static_cast<std::size_t>(i)];
    out.release();
    out.work = joined.work;
    out.objective = joined.objective;
    out.numdef = length[STARTS];
    out.unfinished = out.deferred = out.error = 0;
    out.line = parts.back().result.line;
    out.trace.clear();
    out.warnings.clear();
    return true;
}

// The one row's variables of the parts, each once in the order of first use, into
// joined.work[VARS] on all threads: the first place of each variable in the lists read one
// after the other (the prefix, each part's loop, the last part's rest) is found first, then
// the variables at their first places are counted and written, each stretch on its own.
bool Analyser::joinOneRow(std::span<LoopPart> parts, ExprResult& joined, std::int32_t& nvars,
                          std::int32_t threads) {
    const auto list = [](const LoopPart& part) {
        const ExprResult& r = part.result;
        const std::int32_t n = r.numdef > 0 ? heapWord(r.work[VARCOUNTS], r.numdef) : 0;
        return std::span<const std::int32_t>(r.work[VARS] != 0 ? heapElems<std::int32_t>(r.work[VARS]) : nullptr,
                                             static_cast<std::size_t>(std::max(n, 0)));
    };
    const std::int32_t before = parts.front().window.marksAtOpen;
    std::vector<std::span<const std::int32_t>> stretch;
    stretch.reserve(parts.size() + 2);
    stretch.push_back(list(parts.front()).first(static_cast<std::size_t>(before)));
    for (const LoopPart& part : parts)
        stretch.push_back(list(part).subspan(static_cast<std::size_t>(before),
                                             static_cast<std::size_t>(part.window.marksAtClose - before)));
    stretch.push_back(list(parts.back()).subspan(static_cast<std::size_t>(parts.back().window.marksAtClose)));
    std::vector<std::int64_t> from(stretch.size() + 1, 0);
    for (std::size_t k = 0; k < stretch.size(); ++k) from[k + 1] = from[k] + static_cast<std::int64_t>(stretch[k].size());
    if (from.back() >= UINT32_MAX) return false;
    const std::int32_t top = s_->NUMVARSTOTAL + 1;
    // Set on the threads below: no zeros first.
    const auto first = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(top) + 1);
    const auto nstretch = static_cast<std::int32_t>(stretch.size());
    std::vector<std::int32_t> count(stretch.size() + 1, 0);
    std::int32_t bad = 0;
#pragma omp parallel num_threads(threads)
    {
#pragma omp for schedule(static)
        for (std::int32_t v = 0; v <= top; ++v) first[static_cast<std::size_t>(v)] = UINT32_MAX;
#pragma omp for schedule(dynamic, 1) reduction(+ : bad)
        for (std::int32_t k = 0; k < nstretch; ++k) {
            auto g = static_cast<std::uint32_t>(from[static_cast<std::size_t>(k)]);
            for (const std::int32_t v : stretch[static_cast<std::size_t>(k)]) {
                if (v < 1 || v > top) {
                    ++bad;
                    break;
                }
                std::atomic_ref<std::uint32_t> place(first[static_cast<std::size_t>(v)]);
                std::uint32_t seen = place.load(std::memory_order_relaxed);
                while (g < seen && !place.compare_exchange_weak(seen, g, std::memory_order_relaxed)) {
                }
                ++g;
            }
        }
        // A variable out of range fails the join: every thread sees the sum here.
        if (bad == 0) {
#pragma omp for schedule(dynamic, 1)
            for (std::int32_t k = 0; k < nstretch; ++k) {
                auto g = static_cast<std::uint32_t>(from[static_cast<std::size_t>(k)]);
                std::int32_t n = 0;
                for (const std::int32_t v : stretch[static_cast<std::size_t>(k)]) n += first[static_cast<std::size_t>(v)] == g++ ? 1 : 0;
                count[static_cast<std::size_t>(k) + 1] = n;
            }
#pragma omp single
            for (std::size_t k = 0; k < stretch.size(); ++k) count[k + 1] += count[k];
#pragma omp for schedule(dynamic, 1)
            for (std::int32_t k = 0; k < nstretch; ++k) {
                auto g = static_cast<std::uint32_t>(from[static_cast<std::size_t>(k)]);
                std::int32_t* out = heapElems<std::int32_t>(joined.work[VARS]) + count[static_cast<std::size_t>(k)];
                for (const std::int32_t v : stretch[static_cast<std::size_t>(k)])
                    if (first[static_cast<std::size_t>(v)] == g++) *out++ = v;
            }
        }
    }
    if (bad != 0) return false;
    nvars = count.back();
    return true;
}

// Runs expression i, whole or one window of its first loop, into r on this thread's mark
// arrays; its error number.
std::int32_t Analyser::runExpression(std::int32_t i, ExprResult& r, ERRSTATERECORD& record,
                                     calc::MemberWindow* window) {
    const auto tid = static_cast<std::size_t>(omp_get_thread_num());
    std::int32_t first = std::abs(starts_[static_cast<std::size_t>(i - 1)]);
    std::int32_t last = ends_[static_cast<std::size_t>(i)];
    std::int32_t mode = MODEL_MODE, c15 = 0, errnum = 0;
    double result = 0;
    auto& w = r.work;
    const deferredwarn::Scope warnings(r.warnings);
    const calc::ExecArgs args{&first, &last, &mode, &r.unfinished, &r.numdef,
                              &markArrays_[tid].address, &markLists_[tid].address, &r.objective,
                              &r.deferred, &pass_, &result, &c15,
                              {&w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &w[8], &w[9]},
                              &r.line, &record, &errnum};
    calc::executeStatement(pool_, s_, pool_, args, window);
    return errnum;
}

// What the pass's expressions left, taken in expression order up to the first failing
// one: the objective's owner, a second objective as a failure, the first unfinished
// expression. Returns the first failing expression, nexp_ + 1 for none.
std::int32_t Analyser::settleInOrder(std::int32_t first, RecordList& records) {
    const std::int32_t last = std::min(first, nexp_);
    for (std::int32_t i = 1; i <= last; ++i) {
        const auto u = static_cast<std::size_t>(i);
        ExprResult& r = results_[u];
        if (ran_[u] == 0 || r.objective == 0 || r.error != 0) continue;
        if (s_->OBJROW == 0 && objExpr_ == 0) {
            objExpr_ = i;
            continue;
        }
        if (failure_[u] == 0) failure_[u] = EXEC_OBJECTIVES + 2;
        if (r.unfinished == 0) {
            // Not done after all: drop the mark and its trace line.
            starts_[u - 1] = -std::abs(starts_[u - 1]);
            if (s_->TRACELEVEL > 0 && !r.trace.empty()) r.trace.pop_back();
        }
        first = std::min(first, i);
        break;
    }
    const std::int32_t end = std::min(first, nexp_);
    for (std::int32_t i = 1; i <= end; ++i) {
        const auto u = static_cast<std::size_t>(i);
        if (ran_[u] != 0 && results_[u].unfinished != 0) {
            unfinishedExpr_ = i;
            unfinishedLine_ = results_[u].line;
            unfinishedObject_ = records[u] != nullptr ? records[u]->INTS[0] : 0;
            break;
        }
    }
    if (first <= nexp_ && failure_[static_cast<std::size_t>(first)] != ST_DEFERREDAGAIN) {
        // Only the first error's arguments reach the message fields.
        if (const auto& record = records[static_cast<std::size_t>(first)]; record != nullptr)
            MERGEERRSTATE(pool_, s_, record.get());
        s_->LINEMARK = results_[static_cast<std::size_t>(first)].line;
    }
    return first;
}

bool Analyser::symbolicExecution() {
    const std::int32_t none = nexp_ + 1;
    std::atomic<std::int32_t> error{none}, interrupt{0}, skipped{0}, processed{0};
    ran_.assign(static_cast<std::size_t>(nexp_) + 1, 0);
    failure_.assign(static_cast<std::size_t>(nexp_) + 1, 0);
    RecordList records(static_cast<std::size_t>(nexp_ + 1));
    CLEARERRSTATE(&blank_);
    scratch_.assign(static_cast<std::size_t>(std::max(threads_, 1)), blank_);
    unfinishedExpr_ = 0;
    unfinishedLine_ = 0;
    unfinishedObject_ = 0;
    for (ExprResult& r : results_) {
        r.unfinished = 0;
        r.trace.clear();
        r.warnings.clear();
    }
    {
        // A model of sets and data alone has no expression table at all.
        const std::int32_t* table = exprStart();
        starts_.assign(static_cast<std::size_t>(nexp_) + 1, 0);
        if (table != nullptr) starts_.assign(table, table + nexp_ + 1);
        ends_.assign(static_cast<std::size_t>(nexp_) + 1, 0);
        for (std::int32_t i = 1; i <= nexp_ && table != nullptr; ++i)
            ends_[static_cast<std::size_t>(i)] = std::abs(table[i]) - 1;
    }
    walkLongLoops();
    const std::int32_t n = teamFor(threads_, nexp_);
    // Many small statements are handed out in runs: one at a time, taking the next costs
    // about as much as a short statement's run.
    const std::int32_t chunk = std::clamp(nexp_ / (32 * std::max(n, 1)), 1, 16);
#pragma omp parallel for schedule(dynamic, chunk) num_threads(n) if (n > 1)
    for (std::int32_t i = 1; i <= nexp_; ++i)
        executeOne(i, false, error, interrupt, skipped, processed, records);
    std::fill(merged_.begin(), merged_.end(), 0);
    if (skipped.load() > 0 && interrupt.load() == 0) {
        // The expressions that are not thread safe, once more on this thread alone.
        processed.store(0);
#pragma omp parallel for schedule(dynamic, 1) num_threads(1)
        for (std::int32_t i = 1; i <= nexp_; ++i)
            executeOne(i, true, error, interrupt, skipped, processed, records);
    }
    const std::int32_t first = settleInOrder(error.load(), records);
    if (std::int32_t* table = exprStart()) std::copy(starts_.begin(), starts_.end(), table);
    const std::int32_t shown = std::min(first, nexp_);
    for (std::int32_t i = 1; i <= shown; ++i)
        for (const std::string& line : results_[static_cast<std::size_t>(i)].trace) writeLine(s_, line);
    for (std::int32_t i = 1; i <= shown; ++i)
        deferredwarn::deliver(s_, results_[static_cast<std::size_t>(i)].warnings);
    if (s_->TRACELEVEL > 0) {
        writeLine(s_, "EXIT FROM SYM EXEC LOOP...");
        PRINTB();
    }
    if (unfinishedLine_ != 0) s_->LINEMARK = unfinishedLine_;
    if (first <= nexp_) {
        status_ = failure_[static_cast<std::size_t>(first)];
        return false;
    }
    if (interrupt.load() != 0) {
        status_ = interrupt.load();
        return false;
    }
    return true;
}

// Takes the rows of every expression over, in expression order.
std::int32_t Analyser::gather(std::int32_t rows0) {
    std::int32_t total = rows0;
    for (std::int32_t i = 1; i <= nexp_; ++i) total += results_[static_cast<std::size_t>(i)].numdef;
    if (rows0 == 0) {
        at(s_->ROWINDEXSTART, 1) = 1;
        at(s_->ROWVARSTART, 1) = 1;
    }
    // Where each expression's rows, index values and variables go, in expression order;
    // the copying is then each expression's own and runs side by side.
    struct Place {
        std::int32_t row = 0, index = 0, var = 0, frameBase = 0, varBase = 0;
    };
    std::vector<Place> place(static_cast<std::size_t>(nexp_) + 1);
    std::int32_t r = rows0, nindex = s_->ROWINDEXCOUNT, nvar = s_->ROWVARCOUNT;
    std::int32_t frameBase = at(s_->ROWINDEXSTART, rows0 + 1) - 1, varBase = at(s_->ROWVARSTART, rows0 + 1) - 1;
    for (std::int32_t i = 1; i <= nexp_; ++i) {
        ExprResult& e = results_[static_cast<std::size_t>(i)];
        takeBlockRecords(e);
        if (e.numdef <= 0) continue;
        WINDOZ();
        const std::int32_t nframe = heapElems<std::int32_t>(e.work[FRAMEENDS])[e.numdef - 1];
        const std::int32_t nvars = heapElems<std::int32_t>(e.work[VARCOUNTS])[e.numdef - 1];
        if (std::int64_t{nindex} + nframe > INT32_MAX || std::int64_t{nvar} + nvars > INT32_MAX) return ST_ROWVARS;
        place[static_cast<std::size_t>(i)] = {r, nindex, nvar, frameBase, varBase};
        if (e.objective != 0) s_->OBJROW = r + e.objective;
        r += e.numdef;
        nindex += nframe;
        nvar += nvars;
        frameBase += nframe;
        varBase += nvars;
    }
    // Lists that hold nothing yet are let go before the row tables grow: grown in place
    // they would be moved up with every block above them, the row tables included.
    if (nindex > s_->ROWINDEXCAP && s_->ROWINDEXCOUNT == 0) {
        RLSBLK(s_, &s_->ROWINDEXLIST);
        s_->ROWINDEXCAP = 0;
    }
    if (nvar > s_->ROWVARCAP && s_->ROWVARCOUNT == 0) {
        RLSBLK(s_, &s_->ROWVARLIST);
        s_->ROWVARCAP = 0;
    }
    // A pass that leaves nothing unfinished is usually the last: the tables and lists then
    // take what it defined as it is, where room to grow would be copied and faulted in
    // for nothing (the generator cuts them to their use after the last pass).
    const bool exact = unfinishedExpr_ == 0;
    if (total + 1 >= s_->ROWCAP) {
        const std::int64_t want = exact ? std::int64_t{total} + 2 : 2 * (std::int64_t{total} + 1);
        if (want > INT32_MAX) return ST_NOMEMORY;
        std::int32_t request = static_cast<std::int32_t>(want), st = 0;
        ADDROWSLOTS(pool_, s_, &request, &st);
        if (st != 0) return ST_NOMEMORY;
    }
    if (nindex > s_->ROWINDEXCAP) {
        const std::int64_t grown = exact ? nindex : 2 * std::int64_t{s_->ROWINDEXCAP} + 2 * (nindex - s_->ROWINDEXCOUNT);
        const std::int32_t cap = static_cast<std::int32_t>(std::min<std::int64_t>(INT32_MAX, std::max<std::int64_t>(512, grown)));
        if (!sizeBlock(pool_, s_, BT_INT, cap, s_->ROWINDEXLIST)) return ST_NOMEMORY;
        s_->ROWINDEXCAP = cap;
    }
    if (nvar > s_->ROWVARCAP) {
        std::int32_t cap = s_->ROWVARCAP, need = nvar;
        if (exact) cap = need;
        else if (GROWCAP(&cap, &need) == 0) return ST_ROWVARS;
        cap = std::max(512, cap);
        if (!sizeBlock(pool_, s_, BT_INT, cap, s_->ROWVARLIST)) return ST_NOMEMORY;
        s_->ROWVARCAP = cap;
    }
    std::int32_t* index = elems<std::int32_t>(pool_, s_, s_->ROWINDEXLIST);
    std::int32_t* vars = elems<std::int32_t>(pool_, s_, s_->ROWVARLIST);
    std::int32_t* indexStart = elems<std::int32_t>(pool_, s_, s_->ROWINDEXSTART);
    std::int32_t* varStart = elems<std::int32_t>(pool_, s_, s_->ROWVARSTART);
    std::int32_t* codeStart = elems<std::int32_t>(pool_, s_, s_->ROWCODESTART);
    std::int32_t* named = elems<std::int32_t>(pool_, s_, s_->ROWNAMEDROW);
    std::int32_t* types = elems<std::int32_t>(pool_, s_, s_->ROWTYPECODES);
    // The copying in pieces: a long statement's lists are copied, and the fresh pages of
    // the tables they land in backed, on all threads rather than on one.
    enum class Part : std::uint8_t { WHOLE, ROWS, FRAMES, VARS };
    struct Piece {
        std::int32_t expr = 0;
        Part part = Part::WHOLE;
        std::int32_t from = 0, to = 0;
    };
    constexpr std::int32_t kPiece = 1 << 16, kRowPiece = 1 << 14;
    std::vector<Piece> pieces;
    pieces.reserve(static_cast<std::size_t>(nexp_));
    for (std::int32_t i = 1; i <= nexp_; ++i) {
        const ExprResult& e = results_[static_cast<std::size_t>(i)];
        if (e.numdef <= 0) continue;
        const std::int32_t nframe = heapElems<std::int32_t>(e.work[FRAMEENDS])[e.numdef - 1];
        const std::int32_t nvars = heapElems<std::int32_t>(e.work[VARCOUNTS])[e.numdef - 1];
        if (std::int64_t{nframe} + nvars + 4 * std::int64_t{e.numdef} <= kPiece) {
            pieces.push_back({i, Part::WHOLE, 0, 0});
            continue;
        }
        const auto split = [&](Part part, std::int32_t n, std::int32_t step) {
            for (std::int32_t a = 0; a < n; a += step) pieces.push_back({i, part, a, std::min(n, a + step)});
        };
        split(Part::ROWS, e.numdef, kRowPiece);
        split(Part::FRAMES, nframe, kPiece);
        split(Part::VARS, nvars, kPiece);
    }
    const auto npieces = static_cast<std::int32_t>(pieces.size());
    // An expression's lists are let go as soon as its last piece is copied: held until all
    // were, they would all be held beside the tables at once.
    std::vector<std::atomic<std::int32_t>> left(static_cast<std::size_t>(nexp_) + 1);
    for (const Piece& piece : pieces) left[static_cast<std::size_t>(piece.expr)].fetch_add(1, std::memory_order_relaxed);
    for (std::int32_t i = 1; i <= nexp_; ++i)
        if (left[static_cast<std::size_t>(i)].load(std::memory_order_relaxed) == 0) results_[static_cast<std::size_t>(i)].release();
    // Many small statements are handed out in runs, a long one's pieces one by one.
    const std::int32_t run = npieces > 1024 ? 16 : 1;
#pragma omp parallel for schedule(dynamic, run) num_threads(threads_) if (threads_ > 1 && (npieces > 1 || nexp_ > 64))
    for (std::int32_t k = 0; k < npieces; ++k) {
        const Piece& piece = pieces[static_cast<std::size_t>(k)];
        ExprResult& e = results_[static_cast<std::size_t>(piece.expr)];
        const Place& p = place[static_cast<std::size_t>(piece.expr)];
        const auto& w = e.work;
        const std::int32_t* frameEnds = heapElems<std::int32_t>(w[FRAMEENDS]);
        const std::int32_t* varCounts = heapElems<std::int32_t>(w[VARCOUNTS]);
        const bool whole = piece.part == Part::WHOLE;
        const std::int32_t nframe = frameEnds[e.numdef - 1], nvars = varCounts[e.numdef - 1];
        const auto range = [&](Part part, std::int32_t n) {
            return whole ? std::pair<std::int32_t, std::int32_t>{0, n}
                         : piece.part == part ? std::pair<std::int32_t, std::int32_t>{piece.from, piece.to}
                                              : std::pair<std::int32_t, std::int32_t>{0, 0};
        };
        if (const auto [a, b] = range(Part::FRAMES, nframe); b > a)
            std::copy(heapElems<std::int32_t>(w[FRAMES]) + a, heapElems<std::int32_t>(w[FRAMES]) + b, index + p.index + a);
        if (const auto [a, b] = range(Part::VARS, nvars); b > a)
            std::copy(heapElems<std::int32_t>(w[VARS]) + a, heapElems<std::int32_t>(w[VARS]) + b, vars + p.var + a);
        const auto [a, b] = range(Part::ROWS, e.numdef);
        const std::int32_t* starts = heapElems<std::int32_t>(w[STARTS]);
        const std::int32_t* names = heapElems<std::int32_t>(w[NAMES]);
        const std::int32_t* kinds = heapElems<std::int32_t>(w[TYPES]);
        for (std::int32_t j = a; j < b; ++j) {
            const std::int32_t row = p.row + j + 1;  // 1-based
            indexStart[row] = p.frameBase + frameEnds[j] + 1;
            varStart[row] = p.varBase + varCounts[j] + 1;
            codeStart[row - 1] = starts[j];
            named[row - 1] = names[j];
            types[row - 1] = kinds[j];
        }
        if (left[static_cast<std::size_t>(piece.expr)].fetch_sub(1, std::memory_order_acq_rel) == 1)
            results_[static_cast<std::size_t>(piece.expr)].release();
    }
    s_->ROWINDEXCOUNT = nindex;
    s_->ROWVARCOUNT = nvar;
    // Every generated row carries its model name from here on, solved or not.
    s_->LASTGENROW = s_->LASTROW = r;
    return 0;
}

std::int32_t Analyser::recordRow(const std::vector<std::int32_t>& rec, std::size_t& k, std::int32_t& value) {
    std::int32_t named = rec[k];
    value = rec[k + 1];
    const std::int32_t d = named >= 1 && s_->ROWNIDX > 0 ? word(s_->ROWNIDX, named) : 0;
    if (named < 1 || k + 3 + static_cast<std::size_t>(d) > rec.size()) {
        k = rec.size();
        return -1;
    }
    std::vector<std::int32_t> sets(static_cast<std::size_t>(d) + 1, 0);
    std::vector<double> values(static_cast<std::size_t>(d) + 1, 0.0);
    const std::int32_t first = d > 0 ? word(s_->ROWSETSTART, named) : 0;
    for (std::int32_t i = 0; i < d; ++i) {
        sets[static_cast<std::size_t>(i)] = word(s_->ROWSETLIST, first + i);
        values[static_cast<std::size_t>(i)] = rec[k + 2 + static_cast<std::size_t>(i)];
    }
    s_->LINEMARK = rec[k + 2 + static_cast<std::size_t>(d)];
    std::int32_t last = d, g = 0;
    FINDGENROW(pool_, s_, &named, sets.data(), values.data(), &last, &g);
    k += 3 + static_cast<std::size_t>(d);
    return g;
}

// The @BLOCKROW records of this pass, once the rows they name are all in place.
std::int32_t Analyser::assignBlocks() {
    for (const std::vector<std::int32_t>& rec : rowRecords_[0]) {
        std::size_t k = 0;
        while (k + 2 < rec.size()) {
            std::int32_t block = 0;
            const std::int32_t g = recordRow(rec, k, block);
            if (g < 0) break;
            if (g == 0) return ST_NOBLOCKROW;
            if (s_->BLOCKROWCOUNT == 0) {
                s_->BLOCKROWCOUNT = 1;
                std::int32_t n = s_->ROWCAP, st = 0;
                ALLOCROWBLKS(pool_, s_, &n, &st);
                if (st != 0) return ST_NOMEMORY;
                std::int32_t* b = elems<std::int32_t>(pool_, s_, s_->ROWBLOCK);
                std::fill(b, b + s_->ROWCAP, 0);
                s_->BLOCKROWCOUNT = 0;
            }
            at(s_->ROWBLOCK, g) = block;
            s_->BLOCKROWCOUNT += 1;
        }
    }
    rowRecords_[0].clear();
    return assignStagesAndChances();
}

// The stage records (@SPSTGROW) and chance-set memberships (@SPCHANCE with a row) of this pass.
std::int32_t Analyser::assignStagesAndChances() {
    for (const std::vector<std::int32_t>& rec : rowRecords_[1]) {
        std::size_t k = 0;
        while (k + 2 < rec.size()) {
            std::int32_t stage = 0, st = 0;
            const std::int32_t g = recordRow(rec, k, stage);
            if (g < 0) break;
            std::int32_t want = stage;
            SETSTAGES(pool_, s_, &want, &st);
            if (st != 0) return ST_NOMEMORY;
            if (g == 0) return ST_NOSTAGEROW;
            if (s_->ROWSTAGE < 1 || g > s_->BLKSIZE[s_->ROWSTAGE]) return ST_NOMEMORY;
            if (at(s_->ROWSTAGE, g) != SP_NOSTAGE) return ST_STAGETWICE;
            at(s_->ROWSTAGE, g) = stage;
            if (s_->ROWSTAGESET > 0 && g <= s_->BLKSIZE[s_->ROWSTAGESET]) at(s_->ROWSTAGESET, g) = 1;
        }
    }
    rowRecords_[1].clear();
    for (const std::vector<std::int32_t>& rec : rowRecords_[2]) {
        std::size_t k = 0;
        while (k + 2 < rec.size()) {
            std::int32_t set = 0;
            const std::int32_t g = recordRow(rec, k, set);
            if (g < 0) break;
            if (g == 0) return ST_NOCHANCEROW;
            if (s_->CCPROWCOUNT >= s_->CCPROWCAP) {
                const std::int32_t cap = 2 * s_->CCPROWCOUNT + 64;
                if (!sizeBlock(pool_, s_, BT_INT, cap, s_->CCPROWS) || !sizeBlock(pool_, s_, BT_INT, cap, s_->CCPSETS))
                    return ST_NOMEMORY;
                s_->CCPROWCAP = cap;
            }
            s_->CCPROWCOUNT += 1;
            at(s_->CCPROWS, s_->CCPROWCOUNT) = g;
            at(s_->CCPSETS, s_->CCPROWCOUNT) = set;
        }
    }
    rowRecords_[2].clear();
    return 0;
}

void Analyser::classify(std::int32_t rows0) {
    if (s_->TRACELEVEL > 0) {
        writeLine(s_, "BUILDING COLUMN LISTS FOR NEWLY DEFINED ROWS...");
        writeLine(s_, "NDFSAV, NUMCON= " + std::to_string(rows0) + " " + std::to_string(s_->LASTGENROW));
    }
    if (s_->TRACELEVEL <= 1) {
        // Without a line per row the rows are counted side by side.
        const std::int32_t* varStart = elems<std::int32_t>(pool_, s_, s_->ROWVARSTART);
        const std::int32_t* types = elems<std::int32_t>(pool_, s_, s_->ROWTYPECODES);
        std::int32_t* eqVars = elems<std::int32_t>(pool_, s_, s_->ROWEQVARS);
        std::int32_t inequalities = 0, singletons = 0, equalities = 0;
        const std::int32_t last = s_->LASTGENROW;
#pragma omp parallel for schedule(static) num_threads(allThreads_) reduction(+ : inequalities, singletons, equalities) if (last - rows0 > 65536)
        for (std::int32_t r = rows0 + 1; r <= last; ++r) {
            const std::int32_t nv = varStart[r] - varStart[r - 1];
            const bool equality = types[r - 1] == 0;
            eqVars[r - 1] = equality ? nv : 0;
            if (!equality || nv == 0) ++inequalities;
            else if (nv == 1) ++singletons;
            else ++equalities;
        }
        inequalities_ += inequalities;
        singletons_ += singletons;
        equalities_ += singletons + equalities;
        if (s_->TRACELEVEL > 0)
            writeLine(s_, "EQUALITIES, SNF EQ, INEQUALITIES: " + std::to_string(equalities_) + " " +
                              std::to_string(singletons_) + " " + std::to_string(inequalities_));
        return;
    }
    for (std::int32_t r = rows0 + 1; r <= s_->LASTGENROW; ++r) {
        const std::int32_t nv = word(s_->ROWVARSTART, r + 1) - word(s_->ROWVARSTART, r);
        const bool equality = word(s_->ROWTYPECODES, r) == 0;
        at(s_->ROWEQVARS, r) = equality ? nv : 0;
        const char* kind = nullptr;
        std::int32_t count = 0;
        if (!equality || nv == 0) {
            count = ++inequalities_;
            kind = "   INEQUALITY: ";
        } else if (nv == 1) {
            count = ++singletons_;
            ++equalities_;
            kind = "   SINGLETON EQUALITY: ";
        } else {
            count = ++equalities_ - singletons_;
            kind = "   NON-SINGLETON EQUALITY: ";
        }
        // Texts only when shown: a model of many short rows pays for each.
        if (s_->TRACELEVEL > 1) {
            writeLine(s_, "   I, NRTYPE( I): " + std::to_string(r) + " " + std::to_string(word(s_->ROWTYPECODES, r)));
            writeLine(s_, "   NUMBER OF VARS IN THE ROW: " + std::to_string(nv));
            writeLine(s_, kind + std::to_string(count));
        }
    }
    if (s_->TRACELEVEL > 0)
        writeLine(s_, "EQUALITIES, SNF EQ, INEQUALITIES: " + std::to_string(equalities_) + " " +
                          std::to_string(singletons_) + " " + std::to_string(inequalities_));
}

// Pairs equality rows with variables and solves those whose other variables are known.
std::int32_t Analyser::reduce() {
    const std::int32_t nrows = s_->LASTGENROW, nv = s_->NUMVARSTOTAL;
    const bool trace = s_->TRACELEVEL > 0;
    if (trace) writeLine(s_, "MODEL HAS EQUALITIES, SOLVE FOR FIXED VARS...");
    std::int32_t* colPos = elems<std::int32_t>(pool_, s_, s_->VARCOLPOS);
    std::fill(colPos, colPos + nv, 0);
    if (trace) writeLine(s_, "PERMUTING ROWS, SNG 1ST, EQ 2ND, THEN INEQS...");
    const std::int32_t m = equalities_;
    // The work arrays by variable and by row, the pair graph's among them (there are at
    // most as many pairs as equalities, their lists at most the equalities' entries), in
    // one block cleared on all threads.
    const auto nvSlots = static_cast<std::size_t>(nv) + 1, mSlots = static_cast<std::size_t>(m) + 1;
    std::size_t eqEntries = 1;
    {
        const std::int32_t* eqVars = elems<std::int32_t>(pool_, s_, s_->ROWEQVARS);
        for (std::int32_t r = 1; r <= nrows; ++r) eqEntries += static_cast<std::size_t>(std::max(eqVars[r - 1], 0));
    }
    ZeroedInts work(4 * nvSlots + 13 * mSlots + static_cast<std::size_t>(nrows) + 1 + eqEntries, allThreads_);
    std::span<std::int32_t> rest = work.all();
    const auto carve = [&rest](std::size_t n) {
        const std::span<std::int32_t> part = rest.first(n);
        rest = rest.subspan(n);
        return part;
    };
    const std::span<std::int32_t> order = carve(static_cast<std::size_t>(nrows) + 1), iperm = carve(nvSlots),
                                  cv = carve(nvSlots), pairOf = carve(nvSlots), fixed = carve(nvSlots),
                                  ip = carve(mSlots), lenr = carve(mSlots), pr = carve(mSlots),
                                  arp = carve(mSlots), out = carve(mSlots);
    {
        const std::int32_t* eqVars = elems<std::int32_t>(pool_, s_, s_->ROWEQVARS);
        std::size_t filled = 0;
        for (int group = 0; group < 3; ++group)
            for (std::int32_t r = 1; r <= nrows; ++r) {
                const std::int32_t k = eqVars[r - 1];
                const int g = k == 1 ? 0 : (k > 1 ? 1 : 2);
                if (g == group) order[filled++] = r;
            }
        std::int32_t* rowOrder = elems<std::int32_t>(pool_, s_, s_->ROWORDER);
        std::int32_t* rowPos = elems<std::int32_t>(pool_, s_, s_->ROWPOS);
        for (std::int32_t p = 1; p <= nrows; ++p) {
            rowOrder[p - 1] = order[static_cast<std::size_t>(p - 1)];
            rowPos[order[static_cast<std::size_t>(p - 1)] - 1] = p;
        }
    }
    if (s_->POSDCOUNT > 0 || s_->ALLDIFFGROUPS > 0) {
        std::int32_t st = 0;
        if (s_->POSDCOUNT > 0) {
            if (trace) writeLine(s_, "CREATING POSD VAR INDICATOR ARRAY...");
            MARKPOSD(pool_, s_, &st);
        }
        if (st == 0 && s_->ALLDIFFGROUPS > 0) {
            if (trace) writeLine(s_, "CREATING ALLDIFF VAR INDICATOR ARRAY...");
            MARKALLDIFF(pool_, s_, &st);
        }
        if (st != 0) return ST_MARKS;
    }
    const std::int32_t* varStart = elems<std::int32_t>(pool_, s_, s_->ROWVARSTART);
    {
        const std::int32_t* eqVars = elems<std::int32_t>(pool_, s_, s_->ROWEQVARS);
        for (std::int32_t p = 1; p <= m; ++p) {
            const std::int32_t r = order[static_cast<std::size_t>(p - 1)];
            ip[static_cast<std::size_t>(p - 1)] = varStart[r - 1];
            lenr[static_cast<std::size_t>(p - 1)] = eqVars[r - 1];
        }
    }
    if (trace) writeLine(s_, "CALL TRNREC TO ASSIGN VARS TO ROWS...");
    std::int32_t nvar = nv, mm = m, licn = s_->ROWVARCOUNT, numnz = 0, linflag = 0, intr = 0;
    // The variable lists are read in place unless the pairing evaluates rows, which may
    // move blocks: then from a copy.
    std::vector<std::int32_t> icnCopy;
    const std::int32_t* icn = elems<std::int32_t>(pool_, s_, s_->ROWVARLIST);
    if (transversalEvaluatesRows(s_)) {
        icnCopy.assign(icn, icn + std::max(licn, 1));
        icn = icnCopy.data();
    }
    TRNREC(pool_, s_, &nvar, &mm, icn, &licn, ip.data(), lenr.data(), iperm.data(), &numnz,
           pr.data(), arp.data(), cv.data(), out.data(), &linflag, &intr);
    linearFlag_ = linflag != 0;
    if (intr != 0) {
        const std::int32_t st = interruptStatus();
        return st != 0 ? st : ST_USERINT;
    }
    if (const std::int32_t st = interruptStatus(); st != 0) return st;
    s_->GENBASE = 0;
    if (numnz <= 0) return 0;
    if (trace) writeLine(s_, "NO. OF VARS ASSIGNED IN TRNREC: " + std::to_string(numnz));
    // Pairs in variable order.
    std::vector<std::int32_t> pairVar, pairRow;
    pairVar.reserve(static_cast<std::size_t>(numnz));
    pairRow.reserve(static_cast<std::size_t>(numnz));
    for (std::int32_t v = 1; v <= nv; ++v) {
        const std::int32_t p = iperm[static_cast<std::size_t>(v - 1)];
        if (p <= 0) continue;
        pairVar.push_back(v);
        pairRow.push_back(order[static_cast<std::size_t>(p - 1)]);
    }
    const auto npairs = static_cast<std::int32_t>(pairVar.size());
    if (trace) {
        writeLine(s_, "");
        writeLine(s_, "TRNREC ASSIGNMENTS:");
        for (std::int32_t q = 0; q < npairs; ++q)
            writeLine(s_, "    VARIABLE: " + msgfmt::variableName(pool_, s_, pairVar[static_cast<std::size_t>(q)], 200) +
                              " ASSIGNED TO ROW: " + msgfmt::rowName(pool_, s_, pairRow[static_cast<std::size_t>(q)], 200));
    }
    for (std::int32_t q = 1; q <= npairs; ++q) pairOf[static_cast<std::size_t>(pairVar[static_cast<std::size_t>(q - 1)])] = q;
    // Read again: the trace's names may have moved blocks.
    if (icnCopy.empty()) icn = elems<std::int32_t>(pool_, s_, s_->ROWVARLIST);
    varStart = elems<std::int32_t>(pool_, s_, s_->ROWVARSTART);
    // The pair graph: q -> the pairs whose variable occurs in q's row, each pair's list
    // counted and then written on its own thread. A pair whose row also holds an unknown
    // variable of no pair can never be solved: noted on the way.
    const std::span<std::int32_t> gstart = carve(mSlots), gend = carve(mSlots), torder = carve(mSlots),
                                  tpos = carve(mSlots), blocks = carve(mSlots), low = carve(mSlots),
                                  parent = carve(mSlots), blocked = carve(mSlots), succ = carve(eqEntries);
    const std::int32_t* status = elems<std::int32_t>(pool_, s_, s_->VARSTATUS);
    const std::int32_t graphThreads = npairs > 4096 ? allThreads_ : 1;
#pragma omp parallel num_threads(graphThreads) if (graphThreads > 1)
    {
#pragma omp for schedule(static)
        for (std::int32_t q = 1; q <= npairs; ++q) {
            const std::int32_t r = pairRow[static_cast<std::size_t>(q - 1)], v = pairVar[static_cast<std::size_t>(q - 1)];
            std::int32_t count = 0, stuck = 0;
            for (std::int32_t k = varStart[r - 1]; k < varStart[r]; ++k) {
                const std::int32_t u = icn[k - 1], other = pairOf[static_cast<std::size_t>(u)];
                if (other != 0 && other != q) ++count;
                if (other == 0 && u != v && status[u - 1] <= 4) stuck = 1;
            }
            gend[static_cast<std::size_t>(q - 1)] = count;
            blocked[static_cast<std::size_t>(q - 1)] = stuck;
        }
#pragma omp single
        {
            std::int32_t nsucc = 0;
            for (std::int32_t q = 1; q <= npairs; ++q) {
                gstart[static_cast<std::size_t>(q - 1)] = nsucc + 1;
                nsucc += gend[static_cast<std::size_t>(q - 1)];
                gend[static_cast<std::size_t>(q - 1)] = nsucc;
            }
        }
#pragma omp for schedule(static)
        for (std::int32_t q = 1; q <= npairs; ++q) {
            const std::int32_t r = pairRow[static_cast<std::size_t>(q - 1)];
            std::int32_t at = gstart[static_cast<std::size_t>(q - 1)] - 1;
            for (std::int32_t k = varStart[r - 1]; k < varStart[r]; ++k) {
                const std::int32_t other = pairOf[static_cast<std::size_t>(icn[k - 1])];
                if (other != 0 && other != q) succ[static_cast<std::size_t>(at++)] = other;
            }
        }
    }
    if (trace) writeLine(s_, "BLOCK TRIANGULARIZE THE ASSIGNMENT GRAPH...");
    std::int32_t n = npairs, nblocks = 0;
    TRIANG(&n, gstart.data(), gend.data(), succ.data(), torder.data(), tpos.data(), blocks.data(),
           low.data(), parent.data(), &nblocks);
    // Solving order: a pair whose row still has an unknown variable goes to the back.
    if (icnCopy.empty()) icn = elems<std::int32_t>(pool_, s_, s_->ROWVARLIST);
    varStart = elems<std::int32_t>(pool_, s_, s_->ROWVARSTART);
    status = elems<std::int32_t>(pool_, s_, s_->VARSTATUS);
    std::vector<std::int32_t> solved, back;
    solved.reserve(static_cast<std::size_t>(npairs));
    back.reserve(static_cast<std::size_t>(npairs));
    for (std::int32_t k = 1; k <= npairs; ++k) {
        const std::int32_t q = torder[static_cast<std::size_t>(k - 1)];
        const std::int32_t v = pairVar[static_cast<std::size_t>(q - 1)], r = pairRow[static_cast<std::size_t>(q - 1)];
        bool ready = blocked[static_cast<std::size_t>(q - 1)] == 0;
        for (std::int32_t j = varStart[r - 1]; j < varStart[r] && ready; ++j) {
            const std::int32_t u = icn[j - 1];
            if (u != v && fixed[static_cast<std::size_t>(u)] == 0 && status[u - 1] <= 4) ready = false;
        }
        if (!ready) {
            back.push_back(q);
            continue;
        }
        fixed[static_cast<std::size_t>(v)] = 1;
        solved.push_back(q);
        std::int32_t c1 = 1, left = nv - static_cast<std::int32_t>(solved.size());
        STATUPD(&s_->ENVSLOT, &c1, &left);
        std::int32_t c2 = 2, rowsLeft = nrows - static_cast<std::int32_t>(solved.size());
        STATUPD(&s_->ENVSLOT, &c2, &rowsLeft);
    }
    s_->GENBASE = static_cast<std::int32_t>(solved.size());
    s_->NUMFIXED = s_->GENBASE;  // the fixed-variable report lists them
    std::reverse(back.begin(), back.end());
    std::int32_t* map = elems<std::int32_t>(pool_, s_, s_->COLVARMAP);
    colPos = elems<std::int32_t>(pool_, s_, s_->VARCOLPOS);
    std::int32_t pos = 0;
    for (std::int32_t q : solved) {
        ++pos;
        const std::int32_t v = pairVar[static_cast<std::size_t>(q - 1)];
        map[pos - 1] = v;
        colPos[v - 1] = pos;
        at(s_->ROWORDER, pos) = pairRow[static_cast<std::size_t>(q - 1)];
        at(s_->ROWPOS, pairRow[static_cast<std::size_t>(q - 1)]) = pos;
    }
    for (std::int32_t q : back) {
        ++pos;
        at(s_->ROWORDER, pos) = pairRow[static_cast<std::size_t>(q - 1)];
        at(s_->ROWPOS, pairRow[static_cast<std::size_t>(q - 1)]) = pos;
    }
    if (s_->TRACELEVEL > 1) writeLine(s_, " NO. OF FIXED VARS FOUND: " + std::to_string(s_->GENBASE));
    if (s_->GENBASE > 0 && !sizeBlock(pool_, s_, BT_INT, 2 * s_->GENBASE, s_->NONUNIQUEPAIRS)) {
        s_->ERRINT1 = 5;
        return ST_NOMEMORY;
    }
    s_->NONUNIQUECOUNT = 0;
    for (std::int32_t k = 1; k <= s_->GENBASE; ++k) {
        std::int32_t r = word(s_->ROWORDER, k), v = word(s_->COLVARMAP, k), nundef = 0, st = 0;
        SECSLV(pool_, s_, &r, &v, &nundef, &st);
        if (st == SECSLV_FAILED) {
            s_->ERRINT1 = r;
            s_->ERRINT2 = v;
            s_->ERRINT3 = nundef;
            return ST_SOLVEFAILED;
        }
        if (st == SECSLV_OTHERROOT) {
            const std::int32_t c = ++s_->NONUNIQUECOUNT;
            at(s_->NONUNIQUEPAIRS, 2 * c - 1) = r;
            at(s_->NONUNIQUEPAIRS, 2 * c) = v;
        }
        std::int32_t& pass = at(s_->VARFIXPASS, v);
        pass = std::min(pass, pass_);
        at(s_->VARSTATUS, v) = 4;
        if (s_->GENSTATE >= 0) {
            at(s_->VARSTAGE, v) = NOT_ASSIGNED;
            at(s_->VARSTAGEAUX, v) = 0;
        }
    }
    if (trace) {
        writeLine(s_, "");
        writeLine(s_, " VARIABLE VALUES:");
        const double* values = elems<double>(pool_, s_, s_->VARVALUES);
        for (std::int32_t v = 1; v <= nv; ++v) {
            const std::int32_t st = word(s_->VARSTATUS, v);
            const char* mark = st == 4 ? "F" : (st > 4 ? "P" : " ");
            writeLine(s_, padded(v, 6) + " " + msgfmt::variableName(pool_, s_, v, 200) + " " + mark + " " +
                              std::to_string(values[v - 1]) + " " + std::to_string(word(s_->VARFIXPASS, v)));
        }
    }
    return 0;
}

// The final row and column order: solved rows and fixed variables first, then the
// others in index order (random variables of a stochastic model last).
std::int32_t Analyser::finalOrder() {
    const std::int32_t nrows = s_->LASTGENROW, nv = s_->NUMVARSTOTAL, base = s_->GENBASE;
    std::int32_t* rowOrder = elems<std::int32_t>(pool_, s_, s_->ROWORDER);
    std::int32_t* rowPos = elems<std::int32_t>(pool_, s_, s_->ROWPOS);
    std::int32_t* colMap = elems<std::int32_t>(pool_, s_, s_->COLVARMAP);
    std::int32_t* colPos = elems<std::int32_t>(pool_, s_, s_->VARCOLPOS);
    const std::int32_t* stage = s_->GENSTATE >= 0 ? elems<std::int32_t>(pool_, s_, s_->VARSTAGE) : nullptr;
    if (base == 0 && stage == nullptr) {
        // Nothing solved and nothing random: both orders are the index order, laid down
        // side by side.
#pragma omp parallel num_threads(allThreads_) if (std::max(nrows, nv) > 65536)
        {
#pragma omp for schedule(static) nowait
            for (std::int32_t k = 1; k <= nrows; ++k) rowOrder[k - 1] = rowPos[k - 1] = k;
#pragma omp for schedule(static) nowait
            for (std::int32_t k = 1; k <= nv; ++k) colMap[k - 1] = colPos[k - 1] = k;
        }
        s_->RNDVARCOUNT = 0;
        return 0;
    }
    std::vector<std::int8_t> rowSolved(static_cast<std::size_t>(nrows) + 1, 0), varFixed(static_cast<std::size_t>(nv) + 1, 0);
    for (std::int32_t k = 1; k <= base; ++k) {
        rowSolved[static_cast<std::size_t>(rowOrder[k - 1])] = 1;
        varFixed[static_cast<std::size_t>(colMap[k - 1])] = 1;
    }
    std::int32_t p = base;
    for (std::int32_t r = 1; r <= nrows; ++r)
        if (!rowSolved[static_cast<std::size_t>(r)]) rowOrder[p++] = r;
    for (std::int32_t k = 1; k <= nrows; ++k) rowPos[rowOrder[k - 1] - 1] = k;
    // The free variables in index order, random variables after the others.
    const auto isRandom = [&](std::int32_t v) { return stage != nullptr && stage[v - 1] < 0; };
    std::int32_t random = 0;
    p = base;
    for (std::int32_t v = 1; v <= nv; ++v) {
        if (varFixed[static_cast<std::size_t>(v)]) continue;
        if (isRandom(v)) ++random;
        else colMap[p++] = v;
    }
    for (std::int32_t v = 1; v <= nv && random > 0; ++v)
        if (!varFixed[static_cast<std::size_t>(v)] && isRandom(v)) colMap[p++] = v;
    s_->RNDVARCOUNT = random;
    for (std::int32_t k = 1; k <= nv; ++k) colPos[colMap[k - 1] - 1] = k;
    return 0;
}

std::int32_t Analyser::run(std::int32_t nsub, const std::int32_t* sublist) {
    if (s_->TRACELEVEL > 0) writeLine(s_, "ENTER STRUCTURAL ANALYZER...");
    s_->ROWINDEXCOUNT = s_->LASTGENROW = s_->LASTROW = s_->GENBASE = s_->ROWVARCOUNT = 0;
    s_->NUMFIXED = 0;
    s_->BLOCKROWCOUNT = s_->OBJROW = s_->NONUNIQUECOUNT = 0;
    nexp_ = s_->NUMEXP;
    if (nexp_ > 0 && s_->EXPRTABLE <= 0) return ST_WORKARRAY;
    threads_ = std::max(1, GETNUMTHREADS(s_));
    // Sets not computed up front would be computed by the workers, which may not
    // allocate: one thread then.
    if (nsub < 0) threads_ = 1;
    allThreads_ = threads_;
    // Expressions are the unit of work, parts of long loops aside: threads beyond them
    // would only hold mark arrays, which stay untouched zero pages.
    bool longLoops = false;
    for (std::int32_t i = 1; i <= nexp_ && threads_ > 1 && s_->TRACELEVEL <= 0; ++i) {
        std::int32_t ip = 0, part = 0;
        longLoops = longLoops || longLoopMembers(i, ip, part) > 0;
    }
    if (!longLoops) threads_ = allThreads_ = std::max(1, std::min(threads_, nexp_));
    results_.resize(static_cast<std::size_t>(nexp_) + 1);
    merged_.assign(static_cast<std::size_t>(nexp_) + 1, 0);
    deferredMark_.assign(static_cast<std::size_t>(nexp_) + 1, 0);
    // Each thread's marks are zeroed by that thread, side by side: they span every
    // variable, and zeroing them one after another takes as long as a short pass.
    markArrays_.resize(static_cast<std::size_t>(threads_));
    markLists_.resize(static_cast<std::size_t>(threads_));
    std::int32_t missing = 0;
#pragma omp parallel for schedule(static, 1) num_threads(threads_) reduction(+ : missing) if (threads_ > 1)
    for (std::int32_t t = 0; t < threads_; ++t) {
        const auto u = static_cast<std::size_t>(t);
        if (!markArrays_[u].allocate(s_->NUMVARSTOTAL + 1, BT_CHAR) ||
            !markLists_[u].allocate(s_->NUMVARSTOTAL + 1))
            ++missing;
        else if (threads_ > 1)
            // A mark is read before it is first set: on a page never written that read maps
            // the shared zero page, and the write after it copies the page and flushes
            // every thread's TLB. The marks are backed writable at once instead.
            prefaultPages(heapElems<std::int8_t>(markArrays_[u].address), static_cast<std::size_t>(s_->NUMVARSTOTAL) + 1, 1);
        // After the marks: room already open would be cleared for them page by page. One
        // thread has no one to queue with.
        if (threads_ > 1) openHeapRoom();
    }
    if (missing > 0) return ST_WORKARRAY;
    if (!sizeBlock(pool_, s_, BT_INT, 512, s_->ROWVARLIST)) return ST_WORKARRAY;
    s_->ROWVARCAP = 512;
    if (!sizeBlock(pool_, s_, BT_INT, 512, s_->ROWINDEXLIST)) return ST_WORKARRAY;
    s_->ROWINDEXCAP = 512;
    setDoneMarks(nsub, sublist);
    bool extraDone = false;
    for (pass_ = 1;; ++pass_) {
        std::string text = "Structural analysis, pass " + std::to_string(pass_) + " ...";
        KSBREMV();
        KSBPOST(s_, &nexp_, text.c_str());
        if (s_->TRACELEVEL > 0) {
            writeLine(s_, "");
            writeLine(s_, std::string(78, '-'));
            writeLine(s_, "BEGIN S.A. PASS:" + padded(pass_, 6));
            writeLine(s_, std::string(78, '-'));
        }
        const std::int32_t rows0 = s_->LASTGENROW, fixed0 = s_->GENBASE;
        if (s_->ROWCAP < 1) {
            std::int32_t request = 8, st = 0;
            ADDROWSLOTS(pool_, s_, &request, &st);
            if (st != 0) return ST_NOMEMORY;
        }
        if (rows0 == 0) at(s_->ROWINDEXSTART, 1) = 1;
        if (!symbolicExecution()) return status_;
        if (const std::int32_t st = interruptStatus(); st != 0) return st;
        std::int32_t defined = 0;
        for (std::int32_t i = 1; i <= nexp_; ++i) defined += results_[static_cast<std::size_t>(i)].numdef;
        {
            std::int32_t code = -2, rows = rows0 + defined;
            STATUPD(&s_->ENVSLOT, &code, &rows);
        }
        if (s_->TRACELEVEL > 0) {
            writeLine(s_, " NUMBER OF NEW ROWS DEFINED:" + std::to_string(defined));
            writeLine(s_, "   TOTAL ROWS DEFINED:" + std::to_string(rows0 + defined));
        }
        if (defined == 0 && unfinishedExpr_ != 0) {
            if (s_->TRACELEVEL > 0) writeLine(s_, "MODEL IS ILL-DEFINED.  EXITING...");
            s_->ERRINT3 = unfinishedLine_;
            if (unfinishedObject_ == 0) {
                s_->ERRINT1 = s_->ERRINT2 = 0;
                return ST_ILLDEFINED_NOOBJ;
            }
            s_->ERRINT1 = unfinishedExpr_;
            s_->ERRINT2 = unfinishedObject_;
            return ST_ILLDEFINED;
        }
        if (const std::int32_t st = gather(rows0); st != 0) return st;
        if (const std::int32_t st = assignBlocks(); st != 0) return st;
        if (s_->TRACELEVEL > 0)
            writeLine(s_, " INDEX OF OBJECTIVE (0 IF NONE) =" + std::to_string(s_->OBJROW));
        classify(rows0);
        if (equalities_ > 0) {
            if (s_->OPTIONCOPIES.SUBOUT == 0) {
                if (s_->TRACELEVEL > 0) writeLine(s_, "SKIPPING REDUCTION DUE TO SUBOUT OPTION...");
            } else if (const std::int32_t st = reduce(); st != 0) {
                return st;
            }
        }
        if (unfinishedExpr_ != 0) {
            if (s_->TRACELEVEL > 0) writeLine(s_, "UNDEFINED EXPRESSIONS REMAIN.  TRY AGAIN...");
            if (const std::int32_t st = interruptStatus(); st != 0) return st;
            continue;
        }
        if (linearFlag_ && s_->GENBASE > fixed0) {
            if (s_->TRACELEVEL > 0) writeLine(s_, "ADDITIONAL FIXED VARS FOUND IN LINEAR RED MODE...TRY AGAIN...");
            continue;
        }
        const bool anyDeferred = std::any_of(deferredMark_.begin(), deferredMark_.end(), [](std::int32_t d) { return d != 0; });
        if (!extraDone && anyDeferred) {
            // One more pass over the deferred expressions, with the values now known.
            extraDone = true;
            extraPass_ = true;
            std::int32_t* start = exprStart();
            for (std::int32_t i = 1; i <= nexp_; ++i)
                if (deferredMark_[static_cast<std::size_t>(i)] != 0) {
                    start[i - 1] = -std::abs(start[i - 1]);
                    deferredMark_[static_cast<std::size_t>(i)] = 0;
                }
            continue;
        }
        break;
    }
    if (s_->TRACELEVEL > 0) writeLine(s_, "ALL EXPRESSIONS NOW DEFINED...RE-PERMUTING...");
    freeLists();
    // Each thread's marks span every variable: given back side by side.
#pragma omp parallel for schedule(static, 1) num_threads(threads_) if (threads_ > 1)
    for (std::int32_t t = 0; t < threads_; ++t) {
        markArrays_[static_cast<std::size_t>(t)].release();
        markLists_[static_cast<std::size_t>(t)].release();
    }
    finalOrder();
    std::int32_t* start = exprStart();
    for (std::int32_t i = 1; i <= nexp_; ++i) {
        const std::int32_t m = std::abs(start[i - 1]);
        start[i - 1] = deferredMark_[static_cast<std::size_t>(i)] != 0 ? -m : m;
    }
    return s_->NONUNIQUECOUNT > 0 ? ST_NONUNIQUE : 0;
}

}  // namespace

extern "C" {

void STRUCK_P(std::int32_t* pool, KSMTYPE* state, std::int32_t* nsub, std::int32_t* sublist,
              std::int32_t*, std::int32_t* status) {
    try {
        Analyser a(pool, state);
        *status = a.run(*nsub, sublist);
    } catch (...) {
        *status = ST_WORKARRAY;
    }
    // Restore the magnitudes of the expression starts on every path.
    if (*status != 0 && *status != ST_NONUNIQUE && state->EXPRTABLE > 0) {
        std::int32_t* start = blockPtr<std::int32_t>(pool, state, state->EXPRTABLE);
        for (std::int32_t i = 1; i <= state->NUMEXP + 1; ++i) start[i - 1] = std::abs(start[i - 1]);
    }
    state->ROWINDEXCAP = state->ROWINDEXCOUNT + 1;
    KSBREMV();
    if (state->TRACELEVEL > 0) {
        const std::string text = "EXIT SYMBOLIC EXECUTOR";
        PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
    }
}
}
