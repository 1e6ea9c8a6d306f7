/*
 * Runs one stretch of instruction code: XECUTES_P gathers its arguments, executeStatement builds
 * the frame, run starts the instruction loop, and finish hands results and memory back. Opcodes
 * reach dispatch through runOtherOp, where a table built at compile time picks the handler group.
 * Failures are noted in the frame by fail, which keeps the first error, or attached to a stack
 * entry by defer and raised later. The frame holds raw addresses into pool memory, so rebase must
 * follow whatever may move blocks. Named critical sections guard message output, object
 * computation and deferred records, because runs may be on several threads.
 */
#include "engine/calc/executor.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/calc/calc_functions.h"
#include "engine/calc/function_rules.h"
#include "engine/calc/set_services.h"
#include "engine/calc/stochastic_declarations.h"
#include "engine/compiler/instruction_code.h"
#include "engine/compiler/interrupt_polling.h"
#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/generate/analyser_support.h"
#include "engine/messages/errmsh.h"

namespace calc {

namespace {

constexpr std::int32_t SKIPPEDWORD = 1070;  // skipped with the word after it

// The handler group of an opcode, which decides where dispatch sends it and whether windowSafeOp
// accepts it at once.
enum class Family : std::uint8_t {
    Unsupported,
    Core,
    Procedure,
    SetChange,
    ModelRow,
    Domain,
    Stochastic,
    Function,
};

// Fills the table in order, a later entry replacing an earlier one. Opcodes not named below stay
// Function, so a new opcode goes to execFunctionOp until it is listed. As the table is a
// compile-time constant, an index outside it stops the build.
constexpr std::array<Family, NUMOPCODES> buildFamilies() {
    std::array<Family, NUMOPCODES> t{};
    for (auto& f : t) f = Family::Function;
    // Opcodes can be negative, so the table is indexed by the distance from OPCODE_MIN.
    auto set = [&t](std::int32_t op, Family f) { t[static_cast<std::size_t>(op - OPCODE_MIN)] = f; };
    auto range = [&set](std::int32_t lo, std::int32_t hi, Family f) {
        for (std::int32_t op = lo; op <= hi; ++op) set(op, f);
    };
    // Model-section stochastic declarations share the calc-mode rule of declarations.
    range(-66, -23, Family::Stochastic);
    set(OP_SPCHANCE, Family::Stochastic);
    for (std::int32_t op : {OP_PUSHN, OP_PUSHV, OP_PUSHS, OP_PUSHX, OP_PUSHZ, OP_SETUP,
                            OP_GETNEXT, OP_GOTO, OP_IFGOTO, OP_POPSET, OP_PUSHINF, OP_PUSHSTR,
                            OP_PUSHSETN, OP_PUSHSR, OP_NEGATE, OP_NOT, OP_ADD, OP_SUB, OP_MUL,
                            OP_DIV, OP_CMPEQ, OP_CMPNE, OP_CMPLE, OP_CMPGE, OP_CMPLT, OP_CMPGT,
                            OP_AND, OP_OR, OP_MAX, OP_MIN, OP_IN, OP_INDEX, OP_IF, OP_PSHATREF,
                            OP_PSHSTREF, OP_ROWVEC, OP_SIZE, OP_DUPETOS, OP_LINEMARK,
                            OP_NOPPAREN, OP_VERSION})
        set(op, Family::Core);
    set(OP_PUSHATX, Family::Unsupported);
    set(OP_IMPORT, Family::Unsupported);
    // Without these ranges the numbers would keep the Function default and be offered to
    // execFunctionOp before being reported.
    range(18, 20, Family::Unsupported);
    range(23, 30, Family::Unsupported);
    range(46, 50, Family::Unsupported);
    range(96, 99, Family::Unsupported);
    range(133, 139, Family::Unsupported);
    range(144, 149, Family::Unsupported);
    range(157, 158, Family::Unsupported);
    range(243, 249, Family::Unsupported);
    for (std::int32_t op : {OP_EXECPROC, OP_ENDPROC, OP_PUSHDUMMYVAR, OP_PROCPTR, OP_PUSHDEFARG})
        set(op, Family::Procedure);
    for (std::int32_t op : {OP_INSERT, OP_NULLSET, OP_ITERATESET}) set(op, Family::SetChange);
    for (std::int32_t op : {OP_BEGROW, OP_ROWNAME, OP_ENDROW, OP_BEGFOR, OP_ENDFOR, OP_BEGCND,
                            OP_BEGSUBSCR, OP_ENDCND, OP_ENDSUBSCR, OP_WARN, OP_BLOCKROW,
                            OP_STOPGEN, OP_BEGINGEN, OP_NOP, OP_CONVEXROW, OP_QCONVEXROW,
                            OP_CONCAVEROW})
        set(op, Family::ModelRow);
    for (std::int32_t op : {OP_BND, OP_SEMIC, OP_SUBND, OP_SLBND, OP_GIN, OP_BIN, OP_FREE,
                            OP_PRIORITY, OP_SOS1, OP_SOS2, OP_SOS3, OP_CARD, OP_ALLDIFF,
                            OP_POSD})
        set(op, Family::Domain);
    return t;
}

constexpr auto kFamilies = buildFamilies();

void unsupported(ExecContext& ctx, std::int32_t op) { ctx.unsupportedOp(op); }

// Indexes the table without a check, so op must lie in OPCODE_MIN..OPCODE_MAX; runOtherOp tests
// this first.
void dispatch(ExecContext& ctx, std::int32_t op) {
    switch (kFamilies[static_cast<std::size_t>(op - OPCODE_MIN)]) {
    case Family::Core: runCoreOp(ctx, op); return;
    case Family::Procedure: runProcedureOp(ctx, op); return;
    case Family::SetChange: runSetChangeOp(ctx, op); return;
    case Family::ModelRow: runModelRowOp(ctx, op); return;
    case Family::Domain: runDomainOp(ctx, op); return;
    case Family::Stochastic:
        // A refused declaration is reported by mode: calc mode names it as not a calc statement,
        // model mode as an unsupported opcode.
        if (!runStochasticOp(ctx, op)) {
            if (ctx.calcMode) ctx.fail(XERR_NOTCALC);
            else unsupported(ctx, op);
        }
        return;
    case Family::Function:
        // The handler may return false after ending the run with its own error; testing ended
        // avoids printing an unsupported-opcode line on top of it.
        if (!execFunctionOp(ctx, op) && !ctx.ended) unsupported(ctx, op);
        return;
    case Family::Unsupported: unsupported(ctx, op); return;
    }
}

}  // namespace

// True means that the opcode was skipped or dispatched, not that it succeeded: a handler's failure
// shows in ctx.ended.
bool runOtherOp(ExecContext& ctx, std::int32_t op) {
    if (op < OPCODE_MIN || op > OPCODE_MAX) {
        if (op == SKIPPEDWORD) {
            // With ip 40 on the skipped word, 41 is its operand and 42 the next instruction;
            // jumped tells the loop that ip is already placed there.
            ctx.ip += 2;
            ctx.jumped = true;
            return true;
        }
        unsupported(ctx, op);
        return false;
    }
    dispatch(ctx, op);
    return true;
}

namespace {

// Output goes through one critical section, shared with the unsupported and overflow messages, so
// lines of different threads do not mix.
void traceEntry(ExecContext& ctx) {
    const std::string line = "      XECUTES: IP, IEND= " + std::to_string(ctx.ip) + " " +
                             std::to_string(*ctx.args.last);
#pragma omp critical(kesmo_exec_output)
    {
        PUTLINE(ctx.state, &ctx.state->CUROUTPUT, line.data(),
                static_cast<std::int32_t>(line.size()));
        PRINTB();
    }
}

// The common exit of every run.
void finish(ExecContext& ctx) {
    // Reached after errors and caught exceptions too, so the cleanup must work from any state a
    // run can stop in.
    ctx.releaseTemps();
    if (*ctx.args.markArray != 0 && *ctx.args.markList != 0) {
        // Clears only the marks this run listed, which costs the number of marks and not of
        // variables. The byte array goes back ready for the next statement, provided ctx.marks
        // counts every listed entry.
        for (std::int32_t i = 1; i <= ctx.marks; ++i) {
            std::int32_t v = 0;
            PEEKI4P(ctx.args.markList, &i, &v);
            // Variable numbers start at 1 and markOf subtracts 1, so a smaller value would write
            // in front of the array.
            if (v >= 1) ctx.markOf(v) = 0;
        }
    }
    *ctx.args.result = ctx.val[1];
    // The handles were zeroed at the start, so a non-zero one belongs to this run. On an error, or
    // when nothing was stored, the array is freed and the caller gets no partial data.
    if (!ctx.calcMode) {
        for (std::size_t k = 0; k < ctx.args.work.size(); ++k) {
            std::int64_t* w = ctx.args.work[k];
            if (*w == 0) continue;
            if (ctx.errnum != 0 || ctx.workUsed[k] == 0) {
                FREEALLOC(w);
                continue;
            }
            const std::int32_t type = BT_INT;
            // The array is asked for again at its used length plus one: 7 entries in use request
            // 8.
            std::int32_t n = ctx.workUsed[k] + 1, st = 0;
            ALLOCARRAY(&type, &n, w, &st);
        }
    }
    // Also a run that ends inside a procedure, without its ENDPROC, hands back the
    // caller's code block.
    if (ctx.depth >= 1) {
        // outerCode and calls[1] both describe the outermost call, so one step restores the
        // caller's block and end position from any depth.
        ctx.state->CODEBLOCK = ctx.outerCode;
        *ctx.args.last = ctx.calls[1].savedLast;
    }
    if (ctx.errnum != 0) *ctx.args.failed = -1;
    *ctx.args.errnum = ctx.errnum;
}

void run(ExecContext& ctx) {
    // Between instructions ip rests on the last word consumed, so the run starts one word before
    // *first: a first word of 1 gives ip 0.
    ctx.ip = *ctx.args.first - 1;
    ctx.rebase();
    if (ctx.state->TRACELEVEL >= 3) traceEntry(ctx);
    runInstructions(ctx);
}

}  // namespace

// Only the lowest bit of mode selects calc mode, so 3 is calc and 2 is model. Entry 1 must be
// cleared because finish returns val[1] even when nothing was pushed.
ExecContext::ExecContext(std::int32_t* pool_, KSMTYPE* state_, std::int32_t* code_,
                         const ExecArgs& args_)
    : pool(pool_), state(state_), code(code_), args(args_), calcMode((*args_.mode & 1) != 0) {
    for (std::size_t i = 0; i < 2; ++i) {
        val[i] = 0;
        kind[i] = 0;
        index[i] = 0;
        tag[i] = 0;
    }
}

double ExecContext::inlineDouble(std::int32_t p) const {
    double v = 0;
    icode::getInlineDouble(state, wordAddress(p), &v);
    return v;
}

// The view points straight into the code block, with no copy made. A count of zero or less gives
// an empty text.
std::string_view ExecContext::inlineText(std::int32_t p) const {
    const std::int32_t n = word(p);
    if (n <= 0) return {};
    return {reinterpret_cast<const char*>(wordAddress(p + 1)), static_cast<std::size_t>(n)};
}

// Refreshes the code address and drops what was remembered about sets and loop bodies. Base counts
// from 1: with base 501, word(1) reads code[500].
void ExecContext::rebase() {
    CODEBASE(state, &base);
    words = code + (base - 1);
    // Set numbers start at 1, so 0 marks a slot that no lookup can match.
    for (DenseShape& shape : shapes) shape.set = 0;
    for (auto& entry : plainLoops) entry.first = 0;
    coefficients.clear();
}

bool ExecContext::setReady(std::int32_t q) const {
    return setComputed(pool, state, q);
}

// The four slots are reused in turn. A returned pointer is therefore short-lived: the fourth later
// miss overwrites its slot, and rebase marks all of them forgotten.
const DenseShape* ExecContext::newDenseShape(std::int32_t q) {
    DenseShape& shape = shapes[nextShape];
    nextShape = (nextShape + 1) % shapes.size();
    shape = denseShapeOf(pool, state, q);
    return shape.dim > 0 ? &shape : nullptr;
}

void ExecContext::fail(std::int32_t n) {
    // Testing ended and not errnum means that nothing reported after the end of the run can change
    // its outcome.
    if (!ended) errnum = n;
    ended = true;
}

void ExecContext::unsupportedOp(std::int32_t op) {
    const std::string line = " Unsupported function code: " + std::to_string(op);
#pragma omp critical(kesmo_exec_output)
    PUTLINE(state, &state->SCREENCHANNEL, line.data(), static_cast<std::int32_t>(line.size()));
    fail(XERR_UNSUPPORTED);
}

void ExecContext::overflow() {
    std::int32_t e = 85;
#pragma omp critical(kesmo_exec_output)
    ERRMSH(pool, state, &e);
    fail(XERR_OVERFLOW);
}

std::int32_t ExecContext::newElementDims(std::int32_t q) {
    // Sets share eight slots by remainder, so set 9 displaces set 1. That costs only a new lookup,
    // since elementDims compares the set number before using an entry.
    auto& entry = elementSets[static_cast<std::size_t>(q) % elementSets.size()];
    if (!computeObject(q)) return 0;
    // A set without parents still takes one index position.
    const std::int32_t n = std::max(1, parentCount(pool, state, q));
    // Calc mode stores nothing here, because its statements can change sets during the run.
    if (!calcMode) entry = {q, n};
    return n;
}

// Tags number the deferred errors from 1, so 0 means that no entry in the range carries one; an
// empty range gives 0 as well.
std::int32_t ExecContext::maxTag(std::int32_t lo, std::int32_t hi) const {
    std::int32_t t = 0;
    for (std::int32_t i = std::max(lo, 1); i <= hi; ++i) t = std::max(t, tag[i]);
    return t;
}

// The record must hold the error's arguments before the call. The entry then becomes
// variable-dependent, or the run ends, or the error is stored and the entry tagged.
bool ExecContext::defer(std::int32_t n, std::int32_t i, bool constant) {
    if (n == XERR_ARITH && !calcMode && (kind[i] == KIND_VARREF || kind[i] == KIND_VARDEP)) {
        // Undefined only at the variables' present values: the expression is nonlinear in
        // them, which is all the structure needs; the solver evaluates it where defined.
        val[i] = 0;
        kind[i] = KIND_VARDEP;
        index[i] = -1;
        CLEARERRSTATE(args.record);
        return true;
    }
    // The record is left filled here, since the run ends now and its arguments describe this
    // error.
    if (!deferral) {
        fail(n);
        return false;
    }
    std::int32_t ok = 0;
    const std::int32_t line = *args.sourceLine, flag = constant ? 1 : 0;
#pragma omp critical(kesmo_exec_deferred)
    {
        // DEFERERROR writes tags[*sp - 1]; passing tag.data() + 1 makes that tag[i] for the
        // 1-based entry i.
        ok = DEFERERROR(pool, state, args.record, &line, &n, &deferred, tag.data() + 1, &i, &flag);
        rebase();
    }
    // The arguments now live in the deferred record.
    CLEARERRSTATE(args.record);
    // The record has been cleared by now, so the memory error does not carry the arguments of the
    // error that could not be stored.
    if (ok != 1) {
        fail(XERR_MEMORY);
        return false;
    }
    kind[i] = KIND_ERROR;
    index[i] = -1;
    return true;
}

bool ExecContext::arithmeticError(std::int32_t i) {
    args.record->INTS[0] = ip;
    args.record->INTS[2] = ip;
    return defer(XERR_ARITH, i);
}

void ExecContext::raise(std::int32_t i) {
    // These presets stay when the entry's tag names no record, and the run then ends with
    // XERR_INTERNAL. Otherwise the source line goes back to where the error arose, not where the
    // value was used.
    std::int32_t line = *args.sourceLine, n = XERR_INTERNAL, flag = 0;
    RAISEDEFERRED(pool, state, args.record, &line, &n, &deferred, tag.data() + 1, &i, &flag);
    *args.sourceLine = line;
    fail(n);
}

std::int32_t ExecContext::newTemp(std::int32_t type, std::int32_t n) {
    if (ntemps >= MAXTEMPS) {
        args.record->INTS[0] = ip;
        fail(XERR_TEMPS);
        return 0;
    }
    // At least one element is requested, so a request for none still gets a block.
    std::int32_t h = 0, st = 0, t = type, count = std::max(n, 1);
    SETBLK(&t, &count, pool, state, &h, &st);
    // Comes before the status test, because the allocation may have moved the code block even when
    // it failed.
    rebase();
    if (st != 0 || h < 1) {
        // A handle returned along with a failure is not on the list yet, so releaseTemps would
        // miss it.
        if (h > 0) RLSBLK(state, &h);
        fail(XERR_MEMORY);
        return 0;
    }
    temps[++ntemps] = h;
    return h;
}

bool ExecContext::pushString(std::string_view text) {
    if (sp >= STACKSIZE) {
        overflow();
        return false;
    }
    ++sp;
    // The entry is first made a valid number 0, so a failed allocation in setString does not leave
    // unwritten stack words below sp.
    kind[sp] = KIND_NUMBER;
    val[sp] = 0;
    index[sp] = -1;
    tag[sp] = 0;
    return setString(sp, text);
}

bool ExecContext::setString(std::int32_t i, std::string_view text) {
    const auto n = static_cast<std::int32_t>(text.size());
    // Allocation comes before the block address is taken and before the entry is touched: on
    // failure entry i keeps its old content. The text "abc" takes 4 characters, value 3 and the
    // block handle as index.
    const std::int32_t h = newTemp(BT_CHAR, n + 1);
    if (h == 0) return false;
    char* chars = blockPtr<char>(pool, state, h);
    std::memcpy(chars, text.data(), text.size());
    chars[n] = '\0';
    val[i] = n;
    kind[i] = KIND_STRING;
    index[i] = h;
    tag[i] = 0;
    return true;
}

std::string_view ExecContext::stringAt(std::int32_t i) const {
    // An entry that is no string, or whose handle is out of range or has no storage, reads as
    // empty text.
    if (kind[i] != KIND_STRING || index[i] < 1 || index[i] >= KSM_MAXHANDLES ||
        state->BLKSIZE[index[i]] <= 0)
        return {};
    const char* chars = blockPtr<char>(pool, state, index[i]);
    const auto room = static_cast<std::size_t>(std::max(0.0, val[i]));
    // The stored length is an upper limit and an earlier NUL ends the text: value 5 over "ab" and
    // a NUL gives 2 characters.
    const void* nul = std::memchr(chars, '\0', room);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - chars) : room;
    return {chars, n};
}

void ExecContext::releaseIfNewest(std::int32_t h) {
    // Only the top of the list can go without leaving a hole in 1..ntemps; an older block waits
    // for releaseTemps.
    if (ntemps > 0 && h > 0 && temps[ntemps] == h) {
        RLSBLK(state, &temps[ntemps]);
        --ntemps;
    }
}

void ExecContext::releaseTemps() {
    for (std::int32_t i = 1; i <= ntemps; ++i) RLSBLK(state, &temps[i]);
    ntemps = 0;
}

bool ExecContext::computeObject(std::int32_t object) {
    // The quick exit keeps sets that are already computed out of the critical section. Objects
    // outside 1..NUMSETS always go on to computeSet.
    if (object >= 1 && object <= state->NUMSETS && setComputed(pool, state, object)) return true;
    const std::int32_t before = state->VARCOUNT;
    bool ok = false;
#pragma omp critical(kesmo_exec_allocate)
    ok = computeSet(pool, state, object);
    // Needed on failure too, as a computation that stops halfway may already have allocated.
    rebase();
    if (!ok) {
        args.record->INTS[1] = object;
        fail(XERR_COMPUTE);
        return false;
    }
    // Computing a set can add variable slots, which would leave variable references on this run's
    // stack pointing at the wrong slots.
    if (state->VARCOUNT > before) variablesGrew(state->VARCOUNT - before);
    return true;
}

void ExecContext::variablesGrew(std::int32_t n) {
    rebase();
    if (n <= 0) return;
    SHIFTSTACKVARS(pool, state, kind.data() + 1, index.data() + 1, &sp, &n);
    // The pending assignment keeps its slot outside the stack, so SHIFTSTACKVARS cannot reach it
    // and the same rule is applied by hand.
    if (assignPending && assignSlot > state->NUMSCALARS) assignSlot += n;
}

bool ExecContext::pollAfterJumps() {
    // Restarts the count: jumps 1 to 1000 pass inside jump, the 1001st comes here, and the next
    // thousand pass again.
    jumps = 0;
    // Host callbacks belong to the engine's calling thread.
    if (thread == 0) {
        switch (POLLINTERRUPT(state)) {
        case 1:
        case 4: fail(XERR_INTERRUPT); return false;
        case 2: fail(XERR_TIMELIMIT); return false;
        case 3: fail(XERR_ITERLIMIT); return false;
        default: break;
        }
    }
    return true;
}

void ExecContext::skipLineMarks() {
    // Both the opcode and its operand must lie within the stretch. With ip 10, a mark at word 11
    // and 57 at word 12, the source line becomes 57 and ip 12; of several marks in a row the last
    // line stays.
    while (ip + 2 <= *args.last && word(ip + 1) == OP_LINEMARK) {
        *args.sourceLine = word(ip + 2);
        ip += 2;
    }
}

void ExecContext::endStatement(bool skipRow) {
    // Line marks may stand before the ENDROW, so they go first; otherwise the test below would not
    // find it.
    skipLineMarks();
    sp = 0;
    if (skipRow && ip + 2 <= *args.last && word(ip + 1) == OP_ENDROW) ip += 2;
}

}  // namespace calc

namespace calc {

// The outputs are set before anything can fail, so the caller can read failed and errnum on every
// path. The result is written only by finish.
void executeStatement(std::int32_t* pool, KSMTYPE* state, std::int32_t* code, const ExecArgs& args,
                      MemberWindow* window) {
    *args.failed = 0;
    *args.numdef = 0;
    *args.counter11 = 0;
    *args.counter12 = 0;
    *args.counter15 = 0;
    *args.sourceLine = 0;
    *args.errnum = 0;
    for (std::int64_t* w : args.work) *w = 0;
    try {
        // The frame, with its stack arrays, lives on the heap; if it cannot be allocated, the
        // outer handler reports the memory error.
        auto ctx = std::make_unique<ExecContext>(pool, state, code, args);
        ctx->thread = omp_get_thread_num();
        ctx->window = window;
        // The inner handlers turn an exception into an error number, so finish still runs and
        // releases blocks and marks. An error already noted stays, since fail keeps the first. The
        // outer handler also keeps exceptions from leaving an OpenMP region.
        try {
            run(*ctx);
        } catch (const std::bad_alloc&) {
            ctx->fail(XERR_MEMORY);
        } catch (...) {
            ctx->fail(XERR_INTERNAL);
        }
        finish(*ctx);
    } catch (...) {
        *args.errnum = XERR_MEMORY;
        *args.failed = -1;
    }
}

// Opcodes outside the table are refused. Core operations pass except the two named, the listed row
// and loop operations pass, and the rest depend on pureNumericOp.
bool windowSafeOp(std::int32_t op) {
    if (op < OPCODE_MIN || op > OPCODE_MAX) return false;
    if (kFamilies[static_cast<std::size_t>(op - OPCODE_MIN)] == Family::Core)
        return op != OP_PUSHSR && op != OP_ROWVEC;
    switch (op) {
    case OP_BEGROW: case OP_ROWNAME: case OP_ENDROW: case OP_BEGFOR: case OP_ENDFOR:
    case OP_BEGCND: case OP_ENDCND: case OP_BEGSUBSCR: case OP_ENDSUBSCR: case OP_NOP:
        return true;
    default:
        return pureNumericOp(op);
    }
}

}  // namespace calc

extern "C" {

void XECUTES_P(std::int32_t* pool, KSMTYPE* state, std::int32_t* code, std::int32_t* first,
               std::int32_t* last, std::int32_t* mode, std::int32_t* failed,
               std::int32_t* numdef, std::int64_t* markArray, std::int64_t* markList,
               std::int32_t* counter11, std::int32_t* counter12, std::int32_t* option,
               double* result, std::int32_t* counter15, std::int64_t* work0,
               std::int64_t* work1, std::int64_t* work2, std::int64_t* work3,
               std::int64_t* work4, std::int64_t* work5, std::int64_t* work6,
               std::int64_t* work7, std::int64_t* work8, std::int64_t* work9,
               std::int32_t* sourceLine, ERRSTATERECORD* record, std::int32_t* errnum) {
    // The values are matched to the ExecArgs members by position. Many share a type, so a changed
    // order in either place would compile and silently swap arguments.
    const calc::ExecArgs args{first,     last,    mode,      failed,
                              numdef,    markArray, markList, counter11,
                              counter12, option,  result,    counter15,
                              {work0, work1, work2, work3, work4, work5, work6, work7, work8, work9},
                              sourceLine, record,  errnum};
    // A null window makes the run walk every member of the statement's loops.
    calc::executeStatement(pool, state, code, args, nullptr);
}

void CODEBASE(KSMTYPE* state, std::int64_t* base) {
    // A handle outside the table gives base 0, which no real block has because positions count
    // from 1.
    const std::int32_t h = state->CODEBLOCK;
    *base = (h >= 1 && h < KSM_MAXHANDLES) ? state->BLKSTART[h] : 0;
}

void SHIFTSTACKVARS(std::int32_t*, KSMTYPE* state, const std::int32_t* kinds,
                    std::int32_t* indexes, const std::int32_t* sp, const std::int32_t* n) {
    if (*n == 0 || *sp == 0) return;
    for (std::int32_t i = 0; i < *sp; ++i) {
        // Scalar slots keep their place and the slots after them move: with NUMSCALARS 10 and *n
        // 5, index 12 becomes 17 while index 10 stays. Other kinds use the index for blocks, sets
        // or rows, so the kind is tested first.
        if (kinds[i] == calc::KIND_VARREF && indexes[i] > state->NUMSCALARS) indexes[i] += *n;
    }
}

}  // extern "C"
